#!/usr/bin/env bash
# Usage: bench/service/postgres.sh BUILD_DIR [SECONDS]
# Four service instances over one throwaway PostgreSQL server, behind nginx as the
# load balancer: the list and POST /tasks at concurrency 16, and the database
# connections the instances hold while they serve.
set -euo pipefail
build=$(cd "${1:?usage: postgres.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-5}
instances=4
service_bin="$build/bin/orvalo-service"

pg_bin=""
for dir in /usr/lib/postgresql/*/bin; do
    [ -x "$dir/initdb" ] && pg_bin=$dir && break
done
if [ -z "$pg_bin" ] || ! command -v wrk >/dev/null || ! command -v nginx >/dev/null; then
    echo "SKIPPED: PostgreSQL, wrk or nginx missing (make deps installs them)"
    exit 0
fi

work=$(mktemp -d /tmp/orvalo-bench-pg.XXXXXX)
chmod 755 "$work"
as_pg=()
if [ "$(id -u)" = 0 ]; then
    chown postgres "$work"
    as_pg=(runuser -u postgres --)
fi
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1
    rm -rf "$work"
}
trap finish EXIT

"${as_pg[@]}" "$pg_bin/initdb" -D "$work/data" -U postgres --auth=trust -E UTF8 --no-sync \
    >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log"; exit 1; }
"${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 60 \
    -o "-k $work -c listen_addresses= -c max_connections=100" start >/dev/null ||
    { cat "$work/server.log"; exit 1; }
database="postgresql://postgres@/postgres?host=$work"
QT_LOGGING_RULES="orvalo.*.info=false" "$service_bin" --database "$database" --migrate-only

upstream=""
for i in $(seq "$instances"); do
    QT_LOGGING_RULES="orvalo.*.info=false" "$service_bin" --listen 127.0.0.1:0 \
        --database "$database" >"$work/service$i.out" 2>"$work/service$i.err" &
    pids+=($!)
    for _ in $(seq 100); do
        grep -q "^Listening on" "$work/service$i.out" 2>/dev/null && break
        sleep 0.1
    done
    address=$(sed -n 's|^Listening on http://||p' "$work/service$i.out")
    [ -n "$address" ] || { cat "$work/service$i.err"; echo "instance $i did not start"; exit 1; }
    upstream+="server $address;"
done

mkdir -p "$work/nginx"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    upstream orvalo { $upstream keepalive 64; }
    server {
        listen 127.0.0.1:$port;
        location / {
            proxy_pass http://orvalo;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
        }
    }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>>"$work/nginx/error.log" &
pids+=($!)
base="http://127.0.0.1:$port"
for _ in $(seq 50); do
    curl -s -o /dev/null "$base/tasks" && break
    sleep 0.1
done

token=$(python3 - "$base" <<'PY'
import json, sys, urllib.request
base = sys.argv[1]
def call(method, path, body=None, token=None):
    request = urllib.request.Request(base + path, method=method, data=json.dumps(body).encode())
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request) as reply:
        return json.loads(reply.read() or "null")
credentials = {"name": "Bench", "email": "pg@example.com", "password": "bench-password"}
call("POST", "/user", credentials)
token = call("POST", "/user/login", credentials)["access_token"]
for batch in range(2):
    tasks = [{"title": "Tarefa %d" % (batch * 500 + n), "group": "Trabalho", "type": "standard",
              "estimate": 30, "status": "ToDo"} for n in range(500)]
    call("POST", "/tasks/with-schedules", {"tasks": tasks}, token)
print(token)
PY
)
cat >"$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = '{"tasks": [{"title": "Nova", "group": "Trabalho", "type": "standard", "estimate": 30, "status": "ToDo"}]}'
wrk.headers["Content-Type"] = "application/json"
LUA

connections() {
    "${as_pg[@]}" psql -h "$work" -U postgres -d postgres -Atc \
        "SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()"
}
# Runs wrk while sampling the connections in use; prints "r/s p50 p99 most-connections".
measure() {
    local most=0
    wrk --latency -t 2 -c 16 -d "${seconds}s" "$@" >"$work/wrk.out" 2>&1 &
    local wrk_pid=$!
    while kill -0 "$wrk_pid" 2>/dev/null; do
        local now
        now=$(connections)
        [ "$now" -gt "$most" ] && most=$now
        sleep 0.5
    done
    wait "$wrk_pid"
    awk -v most="$most" '
        function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0;
                         if (v ~ /s$/) return v * 1000; return v }
        /Requests\/sec/ { rate = $2 } /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) }
        /Non-2xx|Socket errors/ { errors = errors " " $0 }
        END { printf "%.0f %.2f %.2f %d%s\n", rate, p50, p99, most - 0, (errors ? " (" errors ")" : "") }
    ' "$work/wrk.out"
}

echo "== $instances instances over one PostgreSQL server behind nginx, wrk -c 16, ${seconds}s per row, $(nproc) cores"
printf "%-36s %10s %9s %9s %26s\n" "request" "r/s" "p50 ms" "p99 ms" "database connections in use"
read -r rate p50 p99 most rest < <(measure -H "Authorization: Bearer $token" "$base/tasks")
printf "%-36s %10s %9s %9s %26s %s\n" "GET /tasks (1,000 tasks)" "$rate" "$p50" "$p99" \
    "$most (cap $((instances * 8)))" "${rest:-}"
read -r rate p50 p99 most rest < <(measure -s "$work/post.lua" -H "Authorization: Bearer $token" \
    "$base/tasks")
printf "%-36s %10s %9s %9s %26s %s\n" "POST /tasks" "$rate" "$p50" "$p99" \
    "$most (cap $((instances * 8)))" "${rest:-}"
