# Kestrevane: `make run` opens an interactive session with the firmware image on a virtual
# board (the CPU emulator), `make test` builds and tests
# everything. Both first make sure the Debian packages the project needs are installed.

PACKAGES := cmake make g++ pkg-config libgtest-dev libgmock-dev libelf-dev \
            gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi \
            libstdc++-arm-none-eabi-newlib libunicorn-dev \
            clang libclang-rt-14-dev libedit-dev python3-serial python3-pytest python3-pytest-xdist \
            python3-setuptools python3-wheel python3-pip ser2net python3-labgrid \
            gdb-multiarch libcli11-dev picocom libcpp-httplib-dev nlohmann-json3-dev chromium \
            chromium-driver python3-selenium devscripts sigrok-cli

BUILD   := $(CURDIR)/build
BIN     := $(BUILD)/bin
JOBS    := $(shell nproc)
CMAKE_BUILD = cmake --build $(1) --parallel $(JOBS)
FUZZ    := $(BUILD)/fuzz
SECONDS ?= 60
IMAGE   := $(BIN)/Kestrevane_I2cLcd.elf
IMAGE_TOOL := $(BUILD)/host/kv-image
CONFIGURE_ARM  = cmake -S . -B $(BUILD)/arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake \
                 -DCMAKE_BUILD_TYPE=MinSizeRel -DKV_BIN_DIR=$(BIN) -DKV_IMAGE_TOOL=$(IMAGE_TOOL) >/dev/null
CONFIGURE_HOST = cmake -S . -B $(BUILD)/host -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BIN_DIR=$(BIN) \
                 -DKV_IMAGE=$(IMAGE) >/dev/null

.PHONY: all deps image-tool configure build test trial run install bench fuzz fuzz-build soak clean board-facts

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "Missing Debian packages. Install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

# kv-image finishes the chip tree's image on this machine: the host tree builds it first.
image-tool: deps
	$(CONFIGURE_HOST)
	$(call CMAKE_BUILD,$(BUILD)/host) --target kv-image

# Three trees: the chip (the image and the portable libraries for Cortex-M3), the host (engines,
# tools, unit and end-to-end tests) and the host again under AddressSanitizer and UBSan.
configure: image-tool
	$(CONFIGURE_ARM)
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON \
	      -DKV_BIN_DIR=$(BUILD)/asan/bin >/dev/null

build: configure
	$(call CMAKE_BUILD,$(BUILD)/arm)
	$(call CMAKE_BUILD,$(BUILD)/host)
	$(call CMAKE_BUILD,$(BUILD)/asan)

# The Python package's copy of the board description (chip/board.h), written anew after the
# description changes; the test board_facts.python fails until it is.
board-facts: image-tool
	$(call CMAKE_BUILD,$(BUILD)/host) --target kv-board-facts
	$(BUILD)/host/tools/board/kv-board-facts python > python/kestrevane/board_facts.py

# The fuzzers first and the main suite last, so the run ends on the suite's own summary.
TEST_FUZZERS := rpc_lines codecs client_framing gdb_packets gdb_session
test: build fuzz-build trial
	fuzz/run.sh $(FUZZ) 30 $(TEST_FUZZERS)
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --timeout 300 --parallel $(JOBS)
	cd $(BUILD)/host && ctest --output-on-failure --timeout 300 --parallel $(JOBS)

# The trial build: the same sources with one more class (tests/trial's Counter) registered after
# the image's own, for the chip and the host, and every test that reads the class listing run
# against it unchanged. Only what those tests need is built; the docs' sessions show the image
# itself and are not among them.
TRIAL := $(BUILD)/trial
TRIAL_TARGETS := kestrevane-sim kestrevane-emu kestrevane unit_trial unit_interfaces unit_tools_cli \
                 unit_tools_client unit_emu e2e kv_python_trial_package
TRIAL_TESTS := ^(unit_trial\.|unit_interfaces\.ListingTest\.|unit_tools_cli\.(Tool|Notes)|unit_tools_client\.Client\.|unit_emu\.StackGuardTest\.|e2e\.(sim|emu)\.(EngineTest\.(StartsWith|ClearDeletes|AQuotedName)|BareModuleTest\.|Console/|Faults/)|python\.test_(proxies|serial_port|cli)$$)
trial: image-tool
	cmake -S . -B $(TRIAL)/arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
	      -DKV_EXTRA_TEST_CLASS=ON -DKV_BIN_DIR=$(TRIAL)/bin -DKV_IMAGE_TOOL=$(IMAGE_TOOL) >/dev/null
	$(call CMAKE_BUILD,$(TRIAL)/arm) --target Kestrevane_I2cLcd Kestrevane_I2cLcd_small_stack
	cmake -S . -B $(TRIAL)/host -DCMAKE_BUILD_TYPE=Debug -DKV_EXTRA_TEST_CLASS=ON -DKV_BIN_DIR=$(TRIAL)/bin \
	      -DKV_IMAGE=$(TRIAL)/bin/Kestrevane_I2cLcd.elf >/dev/null
	$(call CMAKE_BUILD,$(TRIAL)/host) --target $(TRIAL_TARGETS)
	cd $(TRIAL)/host && ctest --output-on-failure --timeout 300 --parallel $(JOBS) -R '$(TRIAL_TESTS)'

# The fuzz tree: clang with libFuzzer, ASan and UBSan. `make fuzz SECONDS=N` runs each target
# for N seconds; what a run finds stays in build/fuzz/findings/.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON \
	      -DKV_FUZZ=ON -DKV_BIN_DIR=$(FUZZ)/bin >/dev/null
	$(call CMAKE_BUILD,$(FUZZ)) --target fuzz_rpc_lines fuzz_codecs fuzz_client_framing fuzz_gdb_packets fuzz_gdb_session

# Then the grown corpus of command lines through both engines, compared line by line.
fuzz: fuzz-build build
	fuzz/run.sh $(FUZZ) $(SECONDS)
	$(BUILD)/host/tests/soak/kestrevane-replay --engine $(BIN)/kestrevane-sim --engine "$(BIN)/kestrevane-emu $(IMAGE)" \
	    fuzz/corpus/rpc_lines/* $(FUZZ)/corpus/rpc_lines/*

# 100 000 generated lines through kestrevane-sim and kestrevane-emu in step: every answer and
# probe reading must agree, and the image's heap high-water mark after the last line must be no
# higher than after line 1000 (both are shown, with the stack's deepest use). Then a million
# lines of objects made and deleted one by one (up to 200 alive, names of 1 to 31 characters):
# the mark after the last line no higher than after line 100 000, so fragmentation is bounded.
soak: build
	$(BUILD)/host/tests/soak/kestrevane-soak --lines 100000 --seed 7 --steady-heap \
	    --engine $(BIN)/kestrevane-sim --engine "$(BIN)/kestrevane-emu $(IMAGE)"
	$(BUILD)/host/tests/soak/kestrevane-soak --lines 1000000 --seed 7 --churn --steady-heap --heap-mark-at 100000 \
	    --engine $(BIN)/kestrevane-sim --engine "$(BIN)/kestrevane-emu $(IMAGE)"

# The firmware image a user flashes, run in the CPU emulator on the virtual board, and the host
# tool's interactive session with it. The build says nothing unless it fails; then its whole
# output shows.
QUIETLY = log=$$(mktemp); if ! ( $(1) ) >$$log 2>&1; then cat $$log; rm -f $$log; exit 1; fi; rm -f $$log

run: deps
	@echo "Building the firmware image, the emulator and the host tool..."
	@$(call QUIETLY,$(CONFIGURE_HOST) && $(call CMAKE_BUILD,$(BUILD)/host) --target kv-image && \
	    $(CONFIGURE_ARM) && $(call CMAKE_BUILD,$(BUILD)/arm) --target Kestrevane_I2cLcd && \
	    $(call CMAKE_BUILD,$(BUILD)/host) --target kestrevane-emu kestrevane)
	@$(BIN)/kestrevane --emu repl

# The tools, the engines, the image and the docs under PREFIX (bin/, share/kestrevane/,
# share/doc/kestrevane/), by the host tree's install rules.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD)/host --prefix $(PREFIX)

bench: image-tool
	$(CONFIGURE_ARM)
	$(call CMAKE_BUILD,$(BUILD)/arm) --target Kestrevane_I2cLcd
	$(call CMAKE_BUILD,$(BUILD)/host) --target kestrevane-bench kestrevane-sim kestrevane-emu kestrevane
	$(BIN)/kestrevane-bench $(IMAGE) $(BIN)/kestrevane-sim $(BIN)/kestrevane-emu
	bench/python/fresh_boards.sh $(BIN)
	/usr/bin/python3 bench/view/page_server_cpu.py $(BIN)

clean:
	rm -rf $(BUILD)
