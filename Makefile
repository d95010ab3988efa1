# The project's commands.  Each one installs what it needs first
# (scripts/install-deps.sh), so a fresh Debian machine needs nothing else.
#
#   make build   both builds: build/native (core, supack, tests), build/win32 (setup.exe ...)
#   make test    the unit tests and the end-to-end tests under Wine
#   make example pack the example product into build/example/AcmeSetup.exe
#   make demo    the main job: build, pack the example product, run it under Wine
#   make clean   remove build/

JOBS ?= $(shell nproc)
NATIVE := build/native
WIN32 := build/win32

.PHONY: all build deps native win32 test example demo clean

all: build

deps:
	@bash scripts/install-deps.sh

native: deps
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

win32: deps
	@cmake -S . -B $(WIN32) -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake >/dev/null
	@cmake --build $(WIN32) -j $(JOBS)

build: native win32

test: build
	@bash tests/wine/with-testbed.sh ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

# The example product: its script, its files and the helper DLL of the Win32
# build, packed with the native supack behind build/win32/setup.exe.
example: build
	@mkdir -p build/example
	@$(NATIVE)/supack build example/acme.script -o build/example/AcmeSetup.exe \
	    --source example/files --source $(WIN32)/example

demo: build
	@bash scripts/demo.sh

clean:
	rm -rf build
