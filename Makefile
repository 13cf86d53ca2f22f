# Thin wrapper over CMake; every target first installs what it needs and is missing
# (scripts/install-deps.sh: `make run` only what building and running numkit takes).
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps deps-test deps-check deps-windows deps-fuzz build run check test test-asan test-tsan windows test-windows fuzz-build fuzz-smoke fuzz fuzz-corpus fuzz-coverage bench accuracy pictures clean

all: build

deps:
	@./scripts/install-deps.sh run

deps-test:
	@WINDOWS=$(WINDOWS) FUZZ=$(FUZZ) ./scripts/install-deps.sh test

deps-check:
	@WINDOWS=0 FUZZ=0 ./scripts/install-deps.sh test

deps-windows:
	@./scripts/install-deps.sh windows

deps-fuzz:
	@./scripts/install-deps.sh fuzz

# The tests are built where GoogleTest is installed (AUTO: `make run` installs only what
# numkit needs); the targets that run them ask for them (ON: without GoogleTest, an error).
TESTS ?= AUTO
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DNUMKIT_TESTS=$(TESTS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/numkit

# The quick loop: the one Release build and its suite, nothing else; T picks tests by name
# (a regular expression, as ctest -R takes it): make check T=Determinant.
check: TESTS = ON
check: deps-check build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(if $(T),-R '$(T)')

# The suite, the suite again under AddressSanitizer and UBSan and under ThreadSanitizer, and a
# short fuzzing smoke run.
# FUZZ=0 leaves the fuzzer out; otherwise a missing libFuzzer runtime is an error.
# WINDOWS=0 leaves out numkit.exe's tests under wine (and the packages they need).
FUZZ ?= 1
WINDOWS ?= 1

test: TESTS = ON
test: deps-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-tsan
ifneq ($(FUZZ),0)
	$(MAKE) fuzz-smoke
endif
ifneq ($(WINDOWS),0)
	$(MAKE) test-windows
endif

# numkit.exe for 64-bit Windows, cross-built with mingw-w64, and its tests under wine: the
# in-process suite as a Windows program and sessions of the exe against the Linux binary.
# GoogleTest is built once from Debian's sources with the same toolchain, into the build's
# staging folder.
WIN_BUILD ?= build-windows
WIN_TOOLCHAIN := $(CURDIR)/cmake/mingw-w64-x86_64.cmake
WIN_STAGE := $(CURDIR)/$(WIN_BUILD)/stage

windows: deps-windows
	@test -f $(WIN_STAGE)/lib/libgtest.a || { \
	  cmake -S /usr/src/googletest -B $(WIN_BUILD)/googletest -DCMAKE_TOOLCHAIN_FILE=$(WIN_TOOLCHAIN) \
	    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX=$(WIN_STAGE) && \
	  cmake --build $(WIN_BUILD)/googletest -j $(JOBS) && cmake --install $(WIN_BUILD)/googletest; }
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(WIN_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release \
	  -DNUMKIT_MINGW_STAGING=$(WIN_STAGE) -DNUMKIT_LINUX_BUILD=$(CURDIR)/$(BUILD)
	cmake --build $(WIN_BUILD) -j $(JOBS)

# One wine session for the whole run (scripts/wine-session.sh): a test then costs hundredths
# of a second, not seconds.
# The plot window's tests (label window) in a session of their own, on an Xvfb display.
test-windows: deps-test build windows
	./scripts/wine-session.sh sh -c 'cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE window'
	./scripts/wine-window-session.sh sh -c 'cd $(WIN_BUILD) && ctest --output-on-failure -L window'

test-asan: deps-test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMKIT_SANITIZE=ON -DNUMKIT_TESTS=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The suite under ThreadSanitizer: a race in the kernels' pool, the progress ticker or the
# signal paths ends the process that has it (halt_on_error), and so fails its test. Left out:
# the tests under an address-space limit (label memory-limit), which TSan's shadow memory
# cannot live in, and the allocation-failure program (label replaces-allocator), whose
# counted allocations then include the runtime's own (tests/CMakeLists.txt).
TSAN_OPTIONS_RUN ?= halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan-suppressions.txt
test-tsan: deps-test
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMKIT_TSAN=ON -DNUMKIT_TESTS=ON
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS='$(TSAN_OPTIONS_RUN)' ctest --output-on-failure -j $(JOBS) -LE 'memory-limit|replaces-allocator'

fuzz-build: deps-fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DNUMKIT_FUZZ=ON -DNUMKIT_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target numkit_fuzz

fuzz-smoke: fuzz-build
	cd build-fuzz && ctest --output-on-failure

# A long run: make fuzz FUZZ_SECONDS=1800 FUZZ_WORKERS=4. New inputs collect in
# fuzz/corpus-work (not committed); findings are written to build-fuzz/.
FUZZ_SECONDS ?= 600
FUZZ_WORKERS ?= 4
fuzz: fuzz-build
	mkdir -p fuzz/corpus-work
	cd build-fuzz && ./fuzz/numkit_fuzz -dict=../fuzz/numkit.dict -max_len=4096 -timeout=20 \
	  -rss_limit_mb=1024 -max_total_time=$(FUZZ_SECONDS) -fork=$(FUZZ_WORKERS) \
	  -print_final_stats=1 ../fuzz/corpus-work ../fuzz/corpus

# fuzz/corpus again from itself, fuzz/corpus-work and the folders FUZZ_MORE names (inputs of
# fuzzing runs elsewhere): the fewest, smallest inputs that reach every edge any of them
# reaches (counters left out, so the committed corpus stays small).
FUZZ_MORE ?=
fuzz-corpus: fuzz-build
	rm -rf build-fuzz/corpus-merged && mkdir build-fuzz/corpus-merged
	cd build-fuzz && ./fuzz/numkit_fuzz -merge=1 -use_counters=0 -max_len=4096 -timeout=20 \
	  -rss_limit_mb=1024 corpus-merged ../fuzz/corpus $(if $(wildcard fuzz/corpus-work),../fuzz/corpus-work) \
	  $(abspath $(FUZZ_MORE))
	rm -rf fuzz/corpus && mv build-fuzz/corpus-merged fuzz/corpus

# Lines of numkit's own code (console, app, linalg, poly, stats, signal, platform) that the fuzz corpus
# reaches, with clang's source-based coverage. Needs llvm-14 (llvm-profdata-14, llvm-cov-14).
LLVM_PROFDATA ?= llvm-profdata-14
LLVM_COV ?= llvm-cov-14
COVERAGE_CORPUS ?= $(wildcard fuzz/corpus fuzz/corpus-work)
fuzz-coverage: deps-fuzz
	cmake -S . -B build-cov -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DNUMKIT_FUZZ=ON -DNUMKIT_COVERAGE=ON -DNUMKIT_TESTS=OFF
	cmake --build build-cov -j $(JOBS) --target numkit_fuzz
	rm -f build-cov/*.profraw
	LLVM_PROFILE_FILE=build-cov/corpus-%p.profraw ./build-cov/fuzz/numkit_fuzz -runs=0 \
	  -rss_limit_mb=1024 $(COVERAGE_CORPUS)
	$(LLVM_PROFDATA) merge -sparse build-cov/*.profraw -o build-cov/corpus.profdata
	$(LLVM_COV) report build-cov/fuzz/numkit_fuzz -instr-profile=build-cov/corpus.profdata \
	  $(addprefix $(CURDIR)/,console app linalg poly stats signal platform)

# numkit against numpy on this machine (Release build; not part of `make test`). QUICK=1 takes
# fewer runs and leaves out order 4000; SWEEP=1 also times a few kernel sizes around the chosen
# ones; PIN=CPU runs the one-thread kernels of both sides on that CPU. The tables also go to
# $(BUILD)/bench-results.md.
bench: deps-test build
	cmake --build $(BUILD) -j $(JOBS) --target numkit_kernel_bench numkit_io_bench
	/usr/bin/python3 bench/run_bench.py --build $(BUILD) --out $(BUILD)/bench-results.md \
	  $(if $(filter-out 0,$(QUICK)),--quick) $(if $(filter-out 0,$(SWEEP)),--sweep) \
	  $(if $(PIN),--pin $(PIN))
ifneq ($(WINDOWS),0)
	$(MAKE) windows
	cmake --build $(WIN_BUILD) -j $(JOBS) --target numkit_kernel_bench
	./scripts/wine-session.sh /usr/bin/python3 bench/run_bench.py --build $(BUILD) --only windows \
	  --windows $(WIN_BUILD) --out $(BUILD)/bench-windows.md $(if $(filter-out 0,$(QUICK)),--quick)
endif

# How many numbers each screen prints wrong for the numbers as typed, how many of those it
# warns about, how many jobs it warns about though the stated methods' digits were right (false
# warnings, judged on a build of the commit before the result checks, $(BUILD)-stated), and
# numpy's count on the same jobs, against exact fractions (not part of `make test`; a minute
# or two). ACCURACY_ARGS passes options, e.g. --examples 5 or --dump DIR. The tables also go to
# $(BUILD)/accuracy.md. The references come with the suite's packages (numpy, mpmath), the
# Windows and fuzzing sets left out.
STATED_COMMIT ?= 9be999c
accuracy: build
	@WINDOWS=0 FUZZ=0 ./scripts/install-deps.sh test
	@test -x $(BUILD)-stated/out/numkit || { rm -rf $(BUILD)-stated && mkdir -p $(BUILD)-stated/src && \
	  git archive $(STATED_COMMIT) | tar -x -C $(BUILD)-stated/src && \
	  cmake -S $(BUILD)-stated/src -B $(BUILD)-stated/out -DCMAKE_BUILD_TYPE=Release -DNUMKIT_TESTS=OFF >/dev/null && \
	  cmake --build $(BUILD)-stated/out -j $(JOBS) --target numkit >/dev/null; }
	/usr/bin/python3 scripts/accuracy.py --self-test
	/usr/bin/python3 scripts/accuracy.py --numkit $(BUILD)/numkit --stated $(BUILD)-stated/out/numkit \
	  --markdown $(BUILD)/accuracy.md $(ACCURACY_ARGS)

# docs/plot.png, res/numkit.bmp and res/numkit.png, drawn by the code; make test checks they are current.
pictures: deps-test build
	NUMKIT_WRITE_PICTURES=1 ./$(BUILD)/tests/numkit_tests --gtest_filter='Pictures.*'

# The Debian package, $(BUILD)/numkit_<version>_<arch>.deb (needs dpkg-dev for its Depends),
# and an install under PREFIX (DESTDIR=... stages it).
PREFIX ?= /usr/local
.PHONY: package install
package: deps-test build
	cmake --build $(BUILD) --target package

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-cov $(WIN_BUILD)
