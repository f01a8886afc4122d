# KELVARO: the two everyday commands are `make run` and `make test`.
PACKAGES := g++ cmake make pkg-config libncurses-dev libcups2-dev libvterm-dev \
            libgtest-dev googletest libbenchmark-dev cups-daemon cups-client clang \
            libclang-rt-14-dev clang-format chirp
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan

.PHONY: all deps configure build run test test-sanitize ci format format-check clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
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

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program itself is built, so the first start does not wait for the test suites.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kelvaro
	./$(BUILD)/kelvaro

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

ci: test test-sanitize format-check

FORMAT_FILES = $(shell find src tests bench tools -name '*.cpp' -o -name '*.h' 2>/dev/null)
format:
	clang-format -i $(FORMAT_FILES)
format-check:
	clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# Installing, the Debian package and the README's pictures.
#   make install [PREFIX=/usr/local] [DESTDIR=/tmp/stage]
#   make package      builds build/kelvaro_<version>_<arch>.deb with CPack
#   make pictures     renders docs/*.svg from the program's own screens
PREFIX ?= /usr/local

.PHONY: install package pictures

install: configure
	cmake --build $(BUILD) -j $(JOBS) --target kelvaro
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: configure
	@if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: dpkg-dev"; \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dpkg-dev; \
	  else \
	    echo "The package's dependencies are found by dpkg-shlibdeps. Install it with:"; \
	    echo "  sudo apt-get install dpkg-dev"; \
	    exit 1; \
	  fi; \
	fi
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target kelvaro
	cd $(BUILD) && cpack -G DEB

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
monkey-long: deps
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
# checks. Two targets: the bank file reader and the CSV import, each run for half of the time.
# New inputs go to $(FUZZ_BUILD)/corpus and $(FUZZ_BUILD)/csv-corpus; the seed files in
# tests/fuzz/corpus and tests/fuzz/csv_corpus stay as they are. A crash leaves its input in
# $(FUZZ_BUILD)/ (bankfile-crash-*, chirp_csv-crash-*); run that fuzzer on it to replay it.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 900
FUZZ_SHORT_SECONDS ?= 60
# $(call FUZZ_RUN,target,dictionary,seconds,new inputs,seed inputs[,more options])
FUZZ_RUN = ASAN_OPTIONS=malloc_context_size=2:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./$(FUZZ_BUILD)/tests/kelvaro_$(1)_fuzz -dict=tests/fuzz/$(2) -max_len=16384 \
  -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$(1)- -max_total_time=$(3) $(6) \
  $(FUZZ_BUILD)/$(4) tests/fuzz/$(5)
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELVARO_SANITIZE=ON -DKELVARO_FUZZ=ON -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kelvaro_bankfile_fuzz kelvaro_chirp_csv_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/csv-corpus

fuzz-short: fuzz-build
	$(call FUZZ_RUN,bankfile,bankfile.dict,$$(( $(FUZZ_SHORT_SECONDS) / 2 )),corpus,corpus)
	$(call FUZZ_RUN,chirp_csv,chirp_csv.dict,$$(( $(FUZZ_SHORT_SECONDS) / 2 )),csv-corpus,csv_corpus)

fuzz: fuzz-build
	$(call FUZZ_RUN,bankfile,bankfile.dict,$$(( $(FUZZ_SECONDS) / 2 )),corpus,corpus,-fork=$(JOBS))
	$(call FUZZ_RUN,chirp_csv,chirp_csv.dict,$$(( $(FUZZ_SECONDS) / 2 )),csv-corpus,csv_corpus,-fork=$(JOBS))

# The benchmarks: a Release build of their own, run once, one table of every figure beside its
# target. -Wno-restrict: g++ 12 at -O3 reports a false overlap in std::string assignment
# (GCC bug 105651). Arguments for Google Benchmark go in BENCH_ARGS, for example
# BENCH_ARGS=--benchmark_filter=Key.
BENCH_BUILD := build-bench
BENCH_ARGS ?=
.PHONY: bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELVARO_BENCH=ON \
	  -DCMAKE_CXX_FLAGS=-Wno-restrict
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kelvaro_bench
	./$(BENCH_BUILD)/bench/kelvaro_bench $(BENCH_ARGS)
