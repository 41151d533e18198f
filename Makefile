# Thin wrapper over CMake so that the two everyday commands are short:
#   make run    build and start the designer
#   make test   install what is missing, build, run every test
#   make install PREFIX=DIR   build and install into DIR (default /usr/local)
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all setup configure build run demo test bench install clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/korvane

demo: build
	./$(BUILD)/korvane-demo

test: setup
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

bench: build
	@for b in $(BUILD)/bench-*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
