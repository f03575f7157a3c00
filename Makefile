# The two commands of the README: `make run [APP=korvel3|tessora|vitagrid|ostrel]` and `make test`.
APP ?= korvel3
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test run clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The demo databases and settings beside the programs, so that build/bin/<program> started
# directly opens its demo database.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@bash scripts/demo $(BUILD)

test: build
	@. scripts/fbenv && ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The programs alone: the tests and the fuzz targets are built by `make test`.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@bash scripts/run "$(APP)" "$(BUILD)"

clean:
	rm -rf $(BUILD)
