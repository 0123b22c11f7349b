# The two commands of the README (`make run`, `make test`) do all set-up themselves:
# missing Debian packages are installed, the build is configured once and rebuilt
# incrementally. SAN=1 selects the address + undefined-behaviour sanitizer build.
.PHONY: run test bench fuzz fuzz-run deps configure build clean art

JOBS  ?= $(shell nproc)
ARGS  ?=
CMAKE_FLAGS ?=
# CI builds in folders of its own: options it sets (warnings as errors) stay out of the
# cache of the developer's build folders.
ifeq ($(CI),true)
  CMAKE_FLAGS += -DVDN_WERROR=ON
  FOLDER_PREFIX := build-ci
else
  FOLDER_PREFIX := build
endif
ifeq ($(SAN),1)
  BUILD ?= $(FOLDER_PREFIX)-san
  CMAKE_FLAGS += -DVDN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  # The leak checker's own tracer now and then crashes at a test's exit on a loaded
  # machine ("LeakSanitizer has encountered a fatal error") after the test passed; a
  # failed test runs once more, so only a failure that repeats fails the run.
  RERUN = || ctest --test-dir $(BUILD) --output-on-failure --rerun-failed
else
  BUILD ?= $(FOLDER_PREFIX)
  RERUN =
endif

deps:
	@scripts/install-deps.sh build

# Configuring every time is cheap and picks up source folders added since the last run.
configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >$(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/vdn $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(RERUN)

bench: deps
	@[ -f build-bench/build.ninja ] || cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVDN_TESTS=OFF -DVDN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*_bench; do echo "== $$b"; $$b $(ARGS) || exit 1; done

# Fuzz targets need clang's libFuzzer. `make fuzz` builds them; `make fuzz-run SECONDS=N`
# runs each for N seconds on its committed corpus.
SECONDS ?= 60
fuzz:
	@scripts/install-deps.sh build fuzz
	@[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVDN_TESTS=OFF -DVDN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

fuzz-run: fuzz
	@scripts/run-fuzz.sh build-fuzz $(SECONDS)

# Remakes every placeholder picture and sound under data/ (the same files on every run).
art:
	python3 scripts/make-ui-sprites.py
	python3 scripts/make-icons.py
	python3 scripts/make-map-textures.py
	python3 scripts/make-dressing-art.py
	python3 scripts/make-sounds.py

clean:
	rm -rf build build-san build-bench build-fuzz build-ci build-ci-san
