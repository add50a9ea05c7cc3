# make run  — install what is missing, build, create the database if needed, start
# make demo — the same on a demo database: when it is missing, the generator
#             creates it filled with DEMO_EMPLOYEES employees
# make test — install what is missing, build, run every test
# make test-asan — the same suite built with the address and undefined-behaviour sanitizers
# make package — build the Debian package (build/qinghe_<version>_<arch>.deb)
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
DB := $(BUILD)/bin/data/adjt.mdb
DEMO_EMPLOYEES ?= 1000

ASAN_BUILD ?= build-asan

.PHONY: run demo demo-db test test-asan build deps format format-check clean package

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build $(BUILD)

run: build
	@test -f $(DB) || $(BUILD)/bin/qinghe_newdb $(DB)
	@cd $(BUILD)/bin && ./qinghe

demo: build
	@$(MAKE) --no-print-directory demo-db
	@cd $(BUILD)/bin && ./qinghe

# The demo database alone (needs the built generator); an existing file is kept.
demo-db:
	@test -f $(DB) || $(BUILD)/bin/qinghe_gen --employees $(DEMO_EMPLOYEES) $(DB)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

# The whole suite built with AddressSanitizer (leak checking included) and
# UndefinedBehaviorSanitizer, in a build folder of its own; a sanitizer report fails
# the test that caused it (the options are set per test in tests/CMakeLists.txt).
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQINGHE_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j2

package: build
	@cmake --build $(BUILD) --target package

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails, naming the files, when a source is not formatted as .clang-format says.
format-check: deps
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
