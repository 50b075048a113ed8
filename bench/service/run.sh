#!/usr/bin/env bash
# Usage: bench/service/run.sh BUILD_DIR [SECONDS]
# Load figures of the planning service on loopback (SQLite), next to nginx with one
# worker serving the same bytes from a file, measured with wrk in the same run and
# printed as ratios. nginx and wrk come from Debian's packages (make deps).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-5}
service_bin="$build/bin/orvalo-service"
if [ ! -x "$service_bin" ] || [ ! -x "$build/bin/orvalo-service-bench" ] ||
    [ ! -x "$build/bin/orvalo-google-bench" ]; then
    cmake --build "$build" --target orvalo-service orvalo-service-bench orvalo-google-bench >/dev/null
fi

if ! command -v wrk >/dev/null || ! command -v nginx >/dev/null; then
    echo "SKIPPED: wrk and nginx are missing (make deps installs them)"
    exit 0
fi

work=$(mktemp -d /tmp/orvalo-bench.XXXXXX)
# nginx's workers may run as another user: the files they serve must be readable.
chmod 755 "$work"
service_pid=""
nginx_pid=""
finish() {
    [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# Starts the service on the bench's database, with the environment given (NAME=VALUE...).
start_service() {
    env QT_LOGGING_RULES="orvalo.*.info=false" "$@" "$service_bin" --listen 127.0.0.1:0 \
        --database "sqlite:$work/bench.sqlite" >"$work/service.out" 2>"$work/service.err" &
    service_pid=$!
    for _ in $(seq 100); do
        grep -q "^Listening on" "$work/service.out" 2>/dev/null && break
        sleep 0.1
    done
    base=$(sed -n 's/^Listening on //p' "$work/service.out")
    [ -n "$base" ] || { cat "$work/service.err"; echo "the service did not start"; exit 1; }
}
start_service

# Two users: one with 1,000 tasks (every other one on the calendar) to list, one
# that receives the created tasks, so that the list stays the same size.
python3 - "$base" "$work" <<'EOF'
import json, sys, urllib.request
from datetime import datetime, timedelta, timezone
base, work = sys.argv[1], sys.argv[2]
def call(method, path, body=None, token=None):
    request = urllib.request.Request(base + path, method=method,
                                     data=json.dumps(body).encode() if body is not None else None)
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request) as reply:
        return reply.read()
def session(email):
    credentials = {"name": "Bench", "email": email, "password": "bench-password"}
    call("POST", "/user", credentials)
    return json.loads(call("POST", "/user/login", credentials))["access_token"]
lister, writer = session("list@example.com"), session("write@example.com")
for name in ("Trabalho", "Estudo", "Casa"):
    call("POST", "/categories", {"name": name}, lister)
groups = ["Trabalho", "Estudo", "Casa", "Geral"]
for batch in range(2):
    tasks = []
    for i in range(500):
        n = batch * 500 + i
        task = {"title": "Tarefa %d" % n, "group": groups[n % 4], "type": "standard",
                "estimate": 30, "status": "ToDo"}
        if n % 2 == 0:
            start = datetime(2030, 1, 1, 8, tzinfo=timezone.utc) + timedelta(hours=n)
            iso = lambda t: t.strftime("%Y-%m-%dT%H:%M:%S.000Z")
            task["schedule"] = {"startTime": iso(start),
                                "endTime": iso(start + timedelta(minutes=30))}
        tasks.append(task)
    call("POST", "/tasks/with-schedules", {"tasks": tasks}, lister)
open(work + "/list.token", "w").write(lister)
open(work + "/write.token", "w").write(writer)
# The same bytes for nginx to serve.
open(work + "/list.json", "wb").write(call("GET", "/tasks/schedules", token=lister))
body = {"tasks": [{"title": "Nova", "group": "Trabalho", "type": "standard", "estimate": 30,
                   "status": "ToDo"}]}
open(work + "/post.json", "w").write(json.dumps(body))
open(work + "/created.json", "wb").write(call("POST", "/tasks", body, writer))
EOF
list_token=$(cat "$work/list.token")
write_token=$(cat "$work/write.token")
chmod 644 "$work/list.json"

# The service's own time for the list: Server-Timing of sequential calls, after a
# round that lets every worker prepare its statements and fill its page cache.
for _ in $(seq 20); do
    curl -s -o /dev/null -H "Authorization: Bearer $list_token" "$base/tasks/schedules"
done
for _ in $(seq 100); do
    curl -s -o /dev/null -D - -H "Authorization: Bearer $list_token" "$base/tasks/schedules" |
        sed -n 's/^Server-Timing: app;dur=\([0-9.]*\), cpu;dur=\([0-9.]*\).*/\1 \2/p'
done >"$work/timing"
own_app=$(sort -n -k1 "$work/timing" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
own_cpu=$(sort -n -k2 "$work/timing" | awk '{a[NR]=$2} END {print a[int((NR+1)/2)]}')
# The same after each of a change to one task, so that the list is read and written
# out again rather than taken as kept.
changed_id=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[0]["id"])' \
    "$work/list.json")
for i in $(seq 100); do
    curl -s -o /dev/null -X PUT -H "Authorization: Bearer $list_token" \
        -H "Content-Type: application/json" -d "{\"title\": \"Tarefa 0 ($((i % 2)))\"}" \
        "$base/tasks/$changed_id"
    curl -s -o /dev/null -D - -H "Authorization: Bearer $list_token" "$base/tasks/schedules" |
        sed -n 's/^Server-Timing: app;dur=\([0-9.]*\), cpu;dur=\([0-9.]*\).*/\1 \2/p'
done >"$work/timing-changed"
# Back to its first title: the list keeps the size nginx serves.
curl -s -o /dev/null -X PUT -H "Authorization: Bearer $list_token" \
    -H "Content-Type: application/json" -d '{"title": "Tarefa 0"}' "$base/tasks/$changed_id"
rebuilt_app=$(sort -n -k1 "$work/timing-changed" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
rebuilt_cpu=$(sort -n -k2 "$work/timing-changed" | awk '{a[NR]=$2} END {print a[int((NR+1)/2)]}')

mkdir -p "$work/nginx"
created_body=$(sed 's/\\/\\\\/g; s/"/\\"/g' "$work/created.json")
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nodelay on;
    keepalive_requests 1000000;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    server {
        listen 127.0.0.1:0;
        location = /list.json { root $work; default_type application/json; }
        location = /fixed { default_type application/json; return 201 "$created_body"; }
    }
}
EOF
# Port 0 is not for nginx: find a free one first.
nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
sed -i "s/listen 127.0.0.1:0;/listen 127.0.0.1:$nginx_port;/" "$work/nginx/nginx.conf"
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>>"$work/nginx/error.log" &
nginx_pid=$!
nginx_url="http://127.0.0.1:$nginx_port"
for _ in $(seq 50); do
    curl -s -o /dev/null "$nginx_url/list.json" && break
    sleep 0.1
done
cmp -s <(curl -s "$nginx_url/list.json") "$work/list.json" ||
    { cat "$work/nginx/error.log"; echo "nginx does not serve the list"; exit 1; }

cat >"$work/post.lua" <<EOF
wrk.method = "POST"
wrk.body = [[$(cat "$work/post.json")]]
wrk.headers["Content-Type"] = "application/json"
EOF

# Prints "requests/s p50_ms p99_ms errors" for one wrk run.
measure() {
    local connections=$1
    shift
    local threads=$((connections < 2 ? 1 : 2))
    wrk --latency -t "$threads" -c "$connections" -d "${seconds}s" "$@" 2>&1 | awk '
        function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0;
                         if (v ~ /s$/) return v * 1000; return v }
        /Requests\/sec/ { rate = $2 }
        /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) }
        /Non-2xx|Socket errors/ { errors = errors " " $0 }
        END { printf "%.0f %.2f %.2f%s\n", rate, p50, p99, (errors ? " (" errors ")" : "") }'
}

echo "== planning service vs nginx (1 worker), same bytes, wrk, ${seconds}s per row, $(nproc) cores"
printf "%-34s %4s %10s %9s %9s %10s %9s %9s %7s\n" "request" "conc" "ours r/s" "p50 ms" "p99 ms" \
    "nginx r/s" "p50 ms" "p99 ms" "ratio"
declare -A ratio p99 nginx_post ours
for connections in 1 4 16; do
    read -r ours_rate ours_p50 ours_p99 _ < <(measure "$connections" \
        -H "Authorization: Bearer $list_token" "$base/tasks/schedules")
    read -r ref_rate ref_p50 ref_p99 _ < <(measure "$connections" "$nginx_url/list.json")
    ratio[list$connections]=$(awk -v a="$ours_rate" -v b="$ref_rate" 'BEGIN { printf "%.2f", a / b }')
    p99[list$connections]=$ours_p99
    ours[list$connections]="$ours_rate r/s p99 $ours_p99 ms"
    printf "%-34s %4d %10s %9s %9s %10s %9s %9s %6sx\n" "GET /tasks/schedules (1,000 tasks)" \
        "$connections" "$ours_rate" "$ours_p50" "$ours_p99" "$ref_rate" "$ref_p50" "$ref_p99" \
        "${ratio[list$connections]}"
done
# An acknowledged write waits for the journal to reach the disk (one flush, shared by
# the writes committed together). With 4 clients that each wait for their answer, no
# more than 4 writes can share a flush: the disk's flush time bounds the rate. It
# varies a lot on shared machines, so it is taken before and after the write rows.
flush_ms() {
    python3 - "$work" <<'EOF'
import os, sys, time
path = os.path.join(sys.argv[1], "flush.probe")
fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o600)
os.write(fd, b"\0" * 65536)
os.fsync(fd)
times = []
for i in range(200):
    os.pwrite(fd, os.urandom(24576), 0)
    start = time.perf_counter()
    os.fdatasync(fd)
    times.append(time.perf_counter() - start)
os.close(fd)
os.unlink(path)
times.sort()
print("%.2f" % (times[len(times) // 2] * 1000))
EOF
}
flush_before=$(flush_ms)
for connections in 1 4 16; do
    read -r ours_rate ours_p50 ours_p99 _ < <(measure "$connections" -s "$work/post.lua" \
        -H "Authorization: Bearer $write_token" "$base/tasks")
    read -r ref_rate ref_p50 ref_p99 _ < <(measure "$connections" -s "$work/post.lua" \
        "$nginx_url/fixed")
    ratio[post$connections]=$(awk -v a="$ours_rate" -v b="$ref_rate" 'BEGIN { printf "%.2f", a / b }')
    nginx_post[$connections]=$ref_rate
    ours[post$connections]="$ours_rate r/s p99 $ours_p99 ms"
    printf "%-34s %4d %10s %9s %9s %10s %9s %9s %6sx\n" "POST /tasks vs a fixed 201" \
        "$connections" "$ours_rate" "$ours_p50" "$ours_p99" "$ref_rate" "$ref_p50" "$ref_p99" \
        "${ratio[post$connections]}"
done
flush_after=$(flush_ms)

verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "NOT met"; fi; }
echo "-- targets"
echo "list call's own cost (1,000 tasks, p50 of 100 calls): ${own_app} ms (processor ${own_cpu} ms)," \
    "target <= 2 ms: $(verdict "$own_app <= 2")"
echo "  the same just after a change, read and written out again: ${rebuilt_app} ms" \
    "(processor ${rebuilt_cpu} ms), target <= 2 ms: $(verdict "$rebuilt_app <= 2")"
echo "list at concurrency 4: ${ratio[list4]}x nginx, p99 ${p99[list4]} ms," \
    "target >= 0.3x and <= 10 ms: $(verdict "${ratio[list4]} >= 0.3 && ${p99[list4]} <= 10")"
echo "POST /tasks at concurrency 4: ${ratio[post4]}x nginx's fixed 201," \
    "target >= 0.1x: $(verdict "${ratio[post4]} >= 0.1")"
ceiling() { awk -v f="$1" -v n="${nginx_post[4]}" 'BEGIN { printf "%.0f req/s = %.2fx", 4000 / f, 4000 / f / n }'; }
echo "  this disk's flush (24 KB, p50 of 200) before/after the write rows: ${flush_before}" \
    "/ ${flush_after} ms; 4 writers waiting for their answers cannot pass 4 writes per flush:" \
    "$(ceiling "$flush_before") / $(ceiling "$flush_after") nginx"

# The desktop app runs the service inside its own process, where start-up sets
# one malloc heap for every thread for good (ORVALO_SPEED_TRICKS_OFF=startup-heap
# turns that off). The same rows with the allocator held to one heap, as there.
echo "-- the same service with one malloc heap for all its threads, as inside the app"
kill "$service_pid" && wait "$service_pid" 2>/dev/null || true
start_service GLIBC_TUNABLES=glibc.malloc.arena_max=1
for row in "list 4" "list 16" "post 4" "post 16"; do
    read -r kind connections <<<"$row"
    if [ "$kind" = list ]; then
        read -r rate p50 p99_one _ < <(measure "$connections" \
            -H "Authorization: Bearer $list_token" "$base/tasks/schedules")
        ref=${ours[list$connections]}
        label="GET /tasks/schedules, one heap"
    else
        read -r rate p50 p99_one _ < <(measure "$connections" -s "$work/post.lua" \
            -H "Authorization: Bearer $write_token" "$base/tasks")
        ref=${ours[post$connections]}
        label="POST /tasks, one heap"
    fi
    printf "%-34s %4d %10s %9s %9s   (a heap per thread: %s)\n" "$label" \
        "$connections" "$rate" "$p50" "$p99_one" "$ref"
done

echo "-- the same calls from an in-process client, with the service's own share of each"
QT_LOGGING_RULES="orvalo.*.info=false" "$build/bin/orvalo-service-bench" 500 "$seconds" ||
    echo "(in-process figures failed)"

echo "-- Google events, against the local stand-in of Google"
QT_LOGGING_RULES="orvalo.*.info=false" "$build/bin/orvalo-google-bench" ||
    echo "(Google figures failed)"

"$(dirname "$0")/postgres.sh" "$build" "$seconds"
