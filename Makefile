# make run  — install what is missing, build, create the database if needed, start
# make demo — the same on a demo database: when it is missing, the generator
#             creates it filled with DEMO_EMPLOYEES employees
# make test — install what is missing, build, run every test
# make package — build the Debian package (build/qinghe_<version>_<arch>.deb)
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
DB := $(BUILD)/bin/data/adjt.mdb
DEMO_EMPLOYEES ?= 1000

.PHONY: run demo demo-db test build deps format clean package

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

package: build
	@cmake --build $(BUILD) --target package

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD)
