# The project's commands.  Each one installs what it needs first
# (scripts/install-deps.sh), so a fresh Debian machine needs nothing else.
#
#   make build   both builds: build/native (core, supack, tests), build/win32 (setup.exe ...)
#   make test    the unit tests and the end-to-end tests under Wine
#   make example pack the example product into build/example/AcmeSetup.exe
#   make demo    the main job: build, pack the example product, run it under Wine
#   make sanitize  the codec tests, the core's mutation tests and the supack unit tests built with
#                AddressSanitizer and UBSan (build/sanitize)
#   make fuzz    the explode fuzzer for FUZZ_SECONDS (60) over our own seed streams (build/fuzz),
#                then the installed-copy parser's and the copy sequence's readers of item
#                specs and options, and the roll-back journal's reader, for
#                FUZZ_SHORT_SECONDS (15) each
#   make bench   the codec benchmark against the StormLib peer (not a test)
#   make bench-install  our package against NSIS and a plain copy under Wine
#                (BENCH_REPS runs per figure, default 5; not a test)
#   make callgrind  instructions per output byte of explode under valgrind
#   make clean   remove build/

JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
NATIVE := build/native
WIN32 := build/win32
SANITIZE := build/sanitize
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_SHORT_SECONDS ?= 15

.PHONY: all build deps native win32 test example demo clean sanitize fuzz bench bench-install callgrind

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

test: build sanitize fuzz
	@bash tests/wine/with-testbed.sh ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS) --target codec_tests core_tests supack_tests
	@$(SANITIZE)/codec_tests --gtest_brief=1
	@$(SANITIZE)/core_tests --gtest_brief=1 --gtest_filter='*Mutated*'
	@$(SANITIZE)/supack_tests --gtest_brief=1

fuzz: deps
	@cmake -S tests/fuzz -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)
	@mkdir -p $(FUZZ)/seeds $(FUZZ)/corpus
	@$(FUZZ)/make_seeds $(FUZZ)/seeds
	@cd $(FUZZ) && if ./explode_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    corpus seeds > fuzz.log 2>&1; then tail -1 fuzz.log; \
	    else tail -40 fuzz.log; echo "fuzz: explode failed; the input is saved as $(FUZZ)/crash-*" >&2; exit 1; fi
	@mkdir -p $(FUZZ)/installed_copy_corpus
	@cd $(FUZZ) && if ./installed_copy_fuzz -max_total_time=$(FUZZ_SHORT_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -dict=$(CURDIR)/tests/fuzz/installed_copy.dict installed_copy_corpus $(CURDIR)/tests/fuzz/installed_copy_seeds \
	    > installed_copy_fuzz.log 2>&1; then tail -1 installed_copy_fuzz.log; \
	    else tail -40 installed_copy_fuzz.log; echo "fuzz: installed-copy detection failed; the input is saved as $(FUZZ)/crash-*" >&2; exit 1; fi
	@mkdir -p $(FUZZ)/sequence-corpus
	@cd $(FUZZ) && if ./sequence_fuzz -max_total_time=$(FUZZ_SHORT_SECONDS) -timeout=10 \
	    sequence-corpus > sequence_fuzz.log 2>&1; then tail -1 sequence_fuzz.log; \
	    else tail -40 sequence_fuzz.log; echo "fuzz: the sequence's readers failed; the input is saved as $(FUZZ)/crash-*" >&2; exit 1; fi
	@mkdir -p $(FUZZ)/journal-corpus
	@cd $(FUZZ) && if ./journal_fuzz -max_total_time=$(FUZZ_SHORT_SECONDS) -timeout=10 \
	    journal-corpus > journal_fuzz.log 2>&1; then tail -1 journal_fuzz.log; \
	    else tail -40 journal_fuzz.log; echo "fuzz: the journal's reader failed; the input is saved as $(FUZZ)/crash-*" >&2; exit 1; fi

bench: native
	@$(NATIVE)/codec_bench

bench-install: build
	@bash scripts/install-deps.sh --bench
	@bash tests/wine/with-testbed.sh bash bench/install_bench.sh

callgrind: native
	@bash scripts/callgrind_explode.sh $(NATIVE)/codec_bench

# The example product: its script, its files and the helper DLL of the Win32
# build, packed with the native supack behind build/win32/setup.exe.
example: build
	@mkdir -p build/example
	@$(NATIVE)/supack build example/acme.script -o build/example/AcmeSetup.exe \
	    --source example/files --source $(WIN32)/example

demo: example
	@bash scripts/demo.sh

clean:
	rm -rf build
