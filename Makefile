# KELVARO: the two everyday commands are `make run` and `make test`.

# The Debian packages, by the command that needs them. Each command checks the run list and its
# own; `make deps` checks every list, as CI does. A new package goes in the list of the first
# command that needs it.
#   run:     building and running the program
#   test:    the test suites, the fuzz build, the format check (the package checks also take
#            the package list)
#   bench:   the benchmarks, side by side with dialog
#   package: make package (dpkg-buildpackage and debhelper) and its checks (lintian, and
#            hardening-check from devscripts)
RUN_PACKAGES := g++ cmake make pkg-config libncurses-dev libcups2-dev libacl1-dev \
                nlohmann-json3-dev libpugixml-dev
TEST_PACKAGES := libgtest-dev googletest libvterm-dev cups-daemon cups-client clang \
                 libclang-rt-14-dev clang-format file cups-filters \
                 poppler-utils chirp acl ncurses-term
BENCH_PACKAGES := libbenchmark-dev libvterm-dev dialog
PACKAGE_PACKAGES := dpkg-dev debhelper devscripts lintian

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
# WERROR=ON makes every compiler warning an error, as CI builds; unset, each build folder keeps
# its setting (off unless turned on).
WERROR ?=
CMAKE_WERROR = $(if $(WERROR),-DKELVARO_WERROR=$(WERROR))

.PHONY: all deps deps-run deps-test deps-bench deps-package configure configure-tests program \
        build run test test-sanitize build-types ci format format-check clean

# `make` builds the program alone; `make build` builds it with every test.
all: program

# Checks that the Debian packages $(1) are installed. As root it installs the missing ones;
# otherwise it prints the command that installs them and stops.
define require-packages
	@missing=""; for p in $(sort $(1)); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "KELVARO needs these Debian packages. Install them with:"; \
	    echo "  sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

deps-run:
	$(call require-packages,$(RUN_PACKAGES))
deps-test:
	$(call require-packages,$(RUN_PACKAGES) $(TEST_PACKAGES) $(PACKAGE_PACKAGES))
deps-bench:
	$(call require-packages,$(RUN_PACKAGES) $(BENCH_PACKAGES))
deps-package:
	$(call require-packages,$(RUN_PACKAGES) $(PACKAGE_PACKAGES))
deps:
	$(call require-packages,$(RUN_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES) $(PACKAGE_PACKAGES))

# A new build folder is configured without the test suites, so that the program builds with
# the run packages alone; `make test` turns them on, and they stay on.
configure: deps-run
	test -f $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_TESTS=OFF $(CMAKE_WERROR)
	$(if $(WERROR),cmake -S . -B $(BUILD) $(CMAKE_WERROR))

configure-tests: deps-test
	cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DCMAKE_BUILD_TYPE=RelWithDebInfo) \
	  -DKELVARO_TESTS=ON $(CMAKE_WERROR)

# Only the program itself is built, so the first start does not wait for the test suites.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target kelvaro

# KELVARO lists and saves its banks in the directory it starts in: make run starts it in BANKS,
# made when missing.
BANKS ?= $(HOME)/banks
run: program
	mkdir -p "$(BANKS)"
	cd "$(BANKS)" && exec "$(abspath $(BUILD))/kelvaro"

build: configure-tests
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON $(CMAKE_WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

# Every build type with both compilers, each in build-types/<compiler>-<type>/: the program
# always; in Release also the unit and scenario tests, which then run; in RelWithDebInfo with
# g++ the benchmarks, as make bench builds them.
BUILD_TYPES := Debug Release RelWithDebInfo MinSizeRel
COMPILERS := g++ clang++
TYPES_BUILD := build-types
build-types: deps-test deps-bench
	@set -e; for compiler in $(COMPILERS); do for type in $(BUILD_TYPES); do \
	  dir=$(TYPES_BUILD)/$$compiler-$$type; targets=kelvaro; options=""; \
	  if [ $$type = Release ]; then targets="$$targets kelvaro_tests"; fi; \
	  if [ $$type = RelWithDebInfo ] && [ $$compiler = g++ ]; then \
	    targets="$$targets kelvaro_bench"; options=-DKELVARO_BENCH=ON; fi; \
	  echo "build-types: $$compiler $$type: $$targets"; mkdir -p $$dir; \
	  cmake -S . -B $$dir -DCMAKE_CXX_COMPILER=$$compiler -DCMAKE_BUILD_TYPE=$$type \
	    $$options $(CMAKE_WERROR) >$$dir/configure.log 2>&1 || { cat $$dir/configure.log; exit 1; }; \
	  cmake --build $$dir -j $(JOBS) --target $$targets; \
	  if [ $$type = Release ]; then ./$$dir/tests/kelvaro_tests --gtest_brief=1; fi; \
	done; done

# The suite again as an ordinary user made for it, on a tmpfs of that user's, in a clone of the
# committed tree (root only prepares; run by an ordinary user, make test ran as one already).
.PHONY: test-as-user
test-as-user: deps-test
	tools/test-as-user kelvaro-ci JOBS=$(JOBS) $(if $(WERROR),WERROR=$(WERROR))

# CI, step by step, each timed; .ci/run installs the packages and runs this with WERROR=ON.
CI_STEPS := test test-as-user test-sanitize build-types fuzz-short format-check
ci:
	@set -e; for step in $(CI_STEPS); do \
	  start=$$(date +%s); $(MAKE) --no-print-directory $$step; \
	  echo "ci: make $$step took $$(( $$(date +%s) - start )) s"; \
	done

FORMAT_FILES = $(shell find src tests bench tools -name '*.cpp' -o -name '*.h' 2>/dev/null)
format:
	clang-format -i $(FORMAT_FILES)
format-check:
	clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TYPES_BUILD)

# Installing, the Debian package and the documentation's pictures.
#   make install [PREFIX=/usr/local] [DESTDIR=/tmp/stage]
#   make package      builds build/kelvaro_<version>_<arch>.deb with dpkg-buildpackage
#   make pictures     renders docs/*.svg from the program's own screens
PREFIX ?= /usr/local

.PHONY: install package pictures

# The binary is installed stripped of its debugging information.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target kelvaro kelvaro_docs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The package is built from debian/ as a distribution builds it, in a copy of the source tree
# under $(BUILD)/package/ (without the build folders and .git), where debhelper has a build folder
# of its own; dpkg-buildpackage leaves its results in $(BUILD)/package/, and the .deb is moved to
# $(BUILD)/. The debugging symbols' package is not built.
PACKAGE_WORK = $(BUILD)/package
package: deps-package
	rm -rf "$(PACKAGE_WORK)" && mkdir -p "$(PACKAGE_WORK)/kelvaro"
	tar -cf - --anchored --exclude=./.git --exclude='./build*' --exclude='./obj-*' \
	  --exclude=./fuzz-out --exclude="./$(patsubst $(CURDIR)/%,%,$(abspath $(BUILD)))" . | \
	  tar -xf - -C "$(PACKAGE_WORK)/kelvaro"
	cd "$(PACKAGE_WORK)/kelvaro" && DEB_BUILD_OPTIONS="noautodbgsym $$DEB_BUILD_OPTIONS" \
	  dpkg-buildpackage -b -us -uc -j$(JOBS)
	deb=kelvaro_$$(dpkg-parsechangelog -l debian/changelog -S Version)_$$(dpkg --print-architecture).deb; \
	  mv "$(PACKAGE_WORK)/$$deb" "$(BUILD)/$$deb" && echo "make package: $(BUILD)/$$deb"

pictures: configure
	cmake --build $(BUILD) -j $(JOBS) --target kelvaro_screenshot
	rm -rf $(BUILD)/pictures && mkdir -p $(BUILD)/pictures
	./$(BUILD)/tools/screenshot/kelvaro_screenshot $(BUILD)/pictures
	mkdir -p docs && rm -f docs/*.svg && cp $(BUILD)/pictures/*.svg docs/

# Robustness: a long monkey run and the bank file reader under libFuzzer.
.PHONY: monkey-long fuzz-build fuzz fuzz-short

# Millions of random keys under the sanitizers, one process per core, each from its own seed.
# A failing session prints its seed: KELVARO_MONKEY_REPLAY=<seed> replays it (see the log).
MONKEY_KEYS ?= 5000000
MONKEY_SEED ?= $(shell date +%s)
monkey-long: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target kelvaro_tests
	@echo "monkey: $(MONKEY_KEYS) keys in $(JOBS) processes, base seeds $(MONKEY_SEED)+1..$(JOBS)"
	@pids=""; for i in $$(seq 1 $(JOBS)); do \
	  KELVARO_MONKEY_KEYS=$$(( $(MONKEY_KEYS) / $(JOBS) + 1 )) \
	  KELVARO_MONKEY_SEED=$$(( $(MONKEY_SEED) + $$i )) \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ./$(ASAN_BUILD)/tests/kelvaro_tests --gtest_filter=MonkeyLongTest.LongRun \
	    > $(ASAN_BUILD)/monkey-$$i.log 2>&1 & pids="$$pids $$!"; \
	done; \
	status=0; for pid in $$pids; do wait $$pid || status=1; done; \
	grep -h "^monkey base seed" $(ASAN_BUILD)/monkey-*.log; \
	if [ $$status -ne 0 ]; then \
	  echo "monkey-long FAILED:"; \
	  grep -h -A3 "replay with\|ERROR: \|runtime error" $(ASAN_BUILD)/monkey-*.log | head -60; \
	  echo "(full logs: $(ASAN_BUILD)/monkey-*.log)"; \
	fi; \
	exit $$status

# The fuzz build: clang, AddressSanitizer and UndefinedBehaviorSanitizer, libstdc++'s bounds
# checks. Three targets: the bank file reader, the CSV import (every CSV format) and the JSON and
# XML imports, each run for a third of the time. New inputs go to $(FUZZ_BUILD)/corpus,
# $(FUZZ_BUILD)/csv-corpus and $(FUZZ_BUILD)/import-corpus; the seed files in tests/fuzz/corpus,
# tests/fuzz/csv_corpus and tests/fuzz/import_corpus stay as they are. A crash leaves its input
# in $(FUZZ_BUILD)/ (bankfile-crash-*, chirp_csv-crash-*, import_formats-crash-*); run that
# fuzzer on it to replay it.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 900
FUZZ_SHORT_SECONDS ?= 60
# $(call FUZZ_RUN,target,dictionary,seconds,new inputs,seed inputs[,more options])
FUZZ_RUN = ASAN_OPTIONS=malloc_context_size=2:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./$(FUZZ_BUILD)/tests/kelvaro_$(1)_fuzz -dict=tests/fuzz/$(2) -max_len=16384 \
  -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$(1)- -max_total_time=$(3) $(6) \
  $(FUZZ_BUILD)/$(4) tests/fuzz/$(5)
fuzz-build: deps-test
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELVARO_SANITIZE=ON -DKELVARO_FUZZ=ON -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS $(CMAKE_WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kelvaro_bankfile_fuzz kelvaro_chirp_csv_fuzz \
	  kelvaro_import_formats_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/csv-corpus $(FUZZ_BUILD)/import-corpus

fuzz-short: fuzz-build
	$(call FUZZ_RUN,bankfile,bankfile.dict,$$(( $(FUZZ_SHORT_SECONDS) / 3 )),corpus,corpus)
	$(call FUZZ_RUN,chirp_csv,chirp_csv.dict,$$(( $(FUZZ_SHORT_SECONDS) / 3 )),csv-corpus,csv_corpus)
	$(call FUZZ_RUN,import_formats,import_formats.dict,$$(( $(FUZZ_SHORT_SECONDS) / 3 )),import-corpus,import_corpus)

fuzz: fuzz-build
	$(call FUZZ_RUN,bankfile,bankfile.dict,$$(( $(FUZZ_SECONDS) / 3 )),corpus,corpus,-fork=$(JOBS))
	$(call FUZZ_RUN,chirp_csv,chirp_csv.dict,$$(( $(FUZZ_SECONDS) / 3 )),csv-corpus,csv_corpus,-fork=$(JOBS))
	$(call FUZZ_RUN,import_formats,import_formats.dict,$$(( $(FUZZ_SECONDS) / 3 )),import-corpus,import_corpus,-fork=$(JOBS))

# The benchmarks: a build of their own, of the program as make run, make install and make
# package build it (RelWithDebInfo), run once, two tables of every figure beside its target:
# side by side with dialog(1) in the same run, and the program's own. Arguments for Google
# Benchmark go in BENCH_ARGS, for example BENCH_ARGS=--benchmark_filter=Key.
BENCH_BUILD := build-bench
BENCH_ARGS ?=
.PHONY: bench
bench: deps-bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_BENCH=ON -DKELVARO_TESTS=OFF \
	  $(CMAKE_WERROR)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kelvaro_bench
	./$(BENCH_BUILD)/bench/kelvaro_bench $(BENCH_ARGS)
