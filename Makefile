# The two commands of the README: `make run [APP=korvel3|tessora|vitagrid|ostrel]` and `make test`.
APP ?= korvel3
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test run clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQW_FUZZ_JOBS=$(JOBS) >/dev/null

# The clang build of the fuzz targets (when clang is installed) runs first and alone, with
# JOBS compilers of its own, so that JOBS bounds the whole build. Then the demo databases
# and settings beside the programs, so that build/bin/<program> started directly opens its
# demo database.
build: configure
	@if ninja -C $(BUILD) -t query fuzz_build >/dev/null 2>&1; then cmake --build $(BUILD) -j $(JOBS) --target fuzz_build; fi
	@cmake --build $(BUILD) -j $(JOBS)
	@bash scripts/demo $(BUILD)

test: build
	@. scripts/fbenv && ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The programs alone: the tests and the fuzz targets are built by `make test`.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@bash scripts/run "$(APP)" "$(BUILD)"

# Removes the build, except the databases a program has written to (a school's data).
clean:
	@bash scripts/clean $(BUILD)
