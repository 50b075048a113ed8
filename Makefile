BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Let ccache reuse objects between checkouts in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: deps configure build run test check bench fuzz format lint clean package deb

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	./$(BUILD)/bin/orvalo

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Everything but the end-to-end walks of the real app: the quick check while working.
check: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE e2e

bench: deps build
	bash bench/run.sh $(BUILD)

# A release in $(BUILD)/release/: the signed relocatable package and its
# latest.json (make package), the .deb checked by lintian, appstreamcli and
# desktop-file-validate (make deb). Signed with ORVALO_RELEASE_KEY, or with the
# build tree's own test key when no release key is configured.
package: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target release-package

deb: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target release-deb

# The service's fuzz targets, built with clang in build-fuzz/, FUZZ_SECONDS each
# (default 60); see fuzz/README.md.
fuzz: deps
	bash fuzz/run.sh

SOURCES = $(shell find platform shell ui service tests bench fuzz packaging -name '*.cpp' -o -name '*.h')

format:
	clang-format -i $(SOURCES)

# The QML linter and the formatter, as checks: both must be clean.
lint: deps configure
	cmake --build $(BUILD) --target all_qmllint
	@clang-format --dry-run -Werror $(SOURCES) && echo "clang-format: clean"

clean:
	rm -rf $(BUILD)
