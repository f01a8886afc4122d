# KELVARO: the two everyday commands are `make run` and `make test`.
PACKAGES := g++ cmake make pkg-config libncurses-dev libcups2-dev libvterm-dev \
            libgtest-dev googletest libbenchmark-dev cups-daemon cups-client clang \
            libclang-rt-14-dev clang-format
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

run: build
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
