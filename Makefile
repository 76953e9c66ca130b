# Calvex: set-up, build and test on a Debian machine.
#   make test   installs what is missing, builds everything and runs every test
#   make build  builds only

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

# Debian packages the build and the tests need.
PACKAGES := cmake ninja-build g++ make pkg-config ccache \
            libgtest-dev libgmock-dev libbenchmark-dev \
            qt6-base-dev qt6-qpa-plugins fonts-dejavu-core \
            libleptonica-dev xdg-utils \
            libpoppler-cpp-dev libpoppler-private-dev libfontconfig-dev qpdf \
            libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-deu \
            tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-ita tesseract-ocr-nld \
            tesseract-ocr-slk tesseract-ocr-pol tesseract-ocr-ces tesseract-ocr-hun \
            tesseract-ocr-rus tesseract-ocr-jpn tesseract-ocr-jpn-vert \
            libzxing-dev libcairo2-dev \
            clang-format-16

.PHONY: all deps configure build test bench clean format format-check

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build format-check
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every C and C++ file of the tree in the one format of .clang-format.
CLANG_FORMAT ?= clang-format-16
FORMAT_FILES = git ls-files -z -- '*.cpp' '*.h' '*.c'

format: deps
	@$(FORMAT_FILES) | xargs -0 -r -P $(JOBS) -n 50 $(CLANG_FORMAT) -i

format-check: deps
	@$(FORMAT_FILES) | xargs -0 -r -P $(JOBS) -n 50 $(CLANG_FORMAT) --dry-run --Werror \
	  || { echo "Files out of format: run 'make format'"; exit 1; }

bench: build
	@for b in $(BUILD_DIR)/Bench/*/*Bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD_DIR)
