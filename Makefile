# VELLUX: the two commands of the README, and the build around them.
#   make            build build/vellux
#   make run        install what is missing, build, start the editor (FILE=path to open one)
#   make test       install what is missing, build, run every test (plain and sanitizer builds,
#                   and a few seconds of each fuzz target)
#   make bench      build and run the benchmarks (BIG=1: the 1 GB cases too)
#   make fuzz       run each fuzz target for FUZZ_SECONDS (default 600), all at once
#   make install    install under PREFIX (default /usr/local), staged under DESTDIR if given
#   make uninstall  remove what make install put there
#   make package    build/vellux_4.0-1_amd64.deb
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_CXX   ?= clang++-14
FUZZ_SECONDS ?= 600
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
CMAKE_GEN  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps configure run test test-plain test-asan test-fuzz fuzz fuzz-build bench clean install uninstall package

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

configure:
	@test -f $(BUILD)/CMakeCache.txt || missing=$$(scripts/install-deps.sh --check) || { \
	  echo "make: packages missing ($$missing): run 'make run', 'make test' or 'make deps' first"; exit 1; }
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# The name reaches the editor as one argument, whatever it holds (spaces,
# quotes, a leading -, a $): make hands it over in the environment, unexpanded.
run: export VELLUX_RUN_FILE := $(value FILE)
run: deps all
	@if [ -n "$$VELLUX_RUN_FILE" ]; then exec $(BUILD)/vellux -- "$$VELLUX_RUN_FILE"; else exec $(BUILD)/vellux; fi

test: deps test-plain test-asan test-fuzz

test-plain: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@test -f $(ASAN_BUILD)/CMakeCache.txt || cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVELLUX_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE no-sanitizer

# The fuzz targets: clang's libFuzzer with AddressSanitizer and UBSan, in a
# build of their own. The test suite runs each a few seconds from its seeds;
# `make fuzz` runs them long, keeping what they found in $(FUZZ_BUILD)/fuzz-long.
fuzz-build: deps
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUX_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

fuzz: fuzz-build
	@status=0; pids=; for t in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  n=$${t##*/fuzz_}; bash fuzz/run.sh $$t fuzz/corpus/$$n $(FUZZ_BUILD)/fuzz-long/$$n $(FUZZ_SECONDS) & pids="$$pids $$!"; \
	done; for p in $$pids; do wait $$p || status=1; done; exit $$status

bench: deps all
	@scripts/install-deps.sh --bench
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	BIG=$(BIG) bench/run.sh $(BUILD)

# The folders that an install creates are added to $(BUILD)/install_folders.txt.
install: all
	DESTDIR=$(DESTDIR) VELLUX_INSTALL_RECORD=$(abspath $(BUILD))/install_folders.txt cmake --install $(BUILD) --prefix $(PREFIX)

# The files that the last install put under this PREFIX and DESTDIR, then the
# folders that the installs created, deepest first, where they are left empty.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "make: nothing installed from $(BUILD)"; exit 1; }
	@while read -r f || [ -n "$$f" ]; do f="$(DESTDIR)$$(echo "$$f" | sed 's|^$(DESTDIR)||')"; rm -fv "$$f"; done < $(BUILD)/install_manifest.txt
	@if [ -f $(BUILD)/install_folders.txt ]; then \
	  sort -ru $(BUILD)/install_folders.txt | while read -r d; do rmdir -v "$$d" 2>/dev/null || true; done; \
	  rm -f $(BUILD)/install_folders.txt; fi

package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
