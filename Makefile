# Thin wrapper over CMake so that a fresh Debian machine needs one command per goal.
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASAN_BUILD = build-asan
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
# CTest and the demo need an X display for OpenGL; start a virtual one when there is none.
XRUN      := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24")
DEMO      ?= examples/balls

.PHONY: all deps build test check-asan lint package demo bench clean fuzz

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && $(XRUN) ctest --output-on-failure -j $(JOBS)

check-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		$(XRUN) ctest --output-on-failure -j $(JOBS) -LE no-asan

# A Debian package of the installed tree, in $(BUILD)/: sudo apt install ./$(BUILD)/kelvo_*.deb
package: build
	cd $(BUILD) && cpack -G DEB

lint: build
	bash scripts/lint-qml.sh $(BUILD)

demo: build
	@if [ -n "$(DISPLAY)" ]; then \
		$(BUILD)/bin/kelvo $(DEMO); \
	else \
		xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD)/bin/kelvo --headless --frames 180 --screenshot $(BUILD)/demo.png $(DEMO) && \
		echo "No display: the demo's frame 180 is in $(BUILD)/demo.png"; \
	fi

# libFuzzer targets (clang), each run for FUZZ_SECONDS on a corpus seeded from the test fixtures.
FUZZ_SECONDS ?= 60
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash fuzz/run.sh

bench: build
	$(XRUN) $(BUILD)/bin/kelvo-bench --out bench/results

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
