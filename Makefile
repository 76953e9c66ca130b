# Calvex: set-up, build and test on a Debian machine.
#   make test   installs what is missing, builds everything and runs every test
#   make build  builds only
#   make bench  runs every benchmark program of Bench/
#   make fuzz   builds the harnesses of Fuzz/ with clang and sanitizers and runs
#               each for FUZZ_SECONDS
#   make install / make uninstall   the program into PREFIX (default
#               /usr/local), below DESTDIR when given

SHELL := /bin/bash

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

# Debian packages the build and the tests need (LibreOffice writes the
# office formats DOC, XLS and PPT, the word-processor target's default; Xvfb
# gives the main window's tests a real X display; rsvg-convert draws the
# icon's PNG forms, and the desktop tools check the installed desktop files;
# Qt's SVG icon engine draws the commands' own icons; the printer queue's
# test runs a cupsd of its own; the layout's tests draw a hairline face of
# fonts-lato).
PACKAGES := cmake ninja-build g++ make pkg-config ccache \
            libgtest-dev libgmock-dev libbenchmark-dev \
            qt6-base-dev qt6-qpa-plugins fonts-dejavu-core fonts-lato \
            libleptonica-dev xdg-utils \
            libpoppler-cpp-dev libpoppler-private-dev libfontconfig-dev qpdf \
            libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-deu \
            tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-ita tesseract-ocr-nld \
            tesseract-ocr-slk tesseract-ocr-pol tesseract-ocr-ces tesseract-ocr-hun \
            tesseract-ocr-rus tesseract-ocr-jpn tesseract-ocr-jpn-vert \
            libzxing-dev libcairo2-dev \
            libqpdf-dev libjpeg-dev libzip-dev zlib1g-dev libxml2-dev poppler-utils \
            clang-format-16 qt6-translations-l10n libcurl4-openssl-dev libssl-dev openssl fonts-noto-cjk xvfb xauth \
            libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui locales-all \
            librsvg2-bin desktop-file-utils appstream libxml2-utils libqt6svg6 \
            cups cups-client cups-filters
# What make bench needs beyond them: the peer tool of the conversion benchmark,
# the reader of the DOCX files the benchmarks compare, and the Python imaging
# modules that draw the picture benchmark's page sets (the second one from the
# sample photographs of python3-skimage), the table benchmark's peer.
BENCH_PACKAGES := ocrmypdf unzip python3-pil python3-numpy python3-rows python3-skimage
# What make fuzz needs beyond them: clang with libFuzzer and the sanitizer
# runtimes (clang 16: clang 14 cannot compile qpdf's headers as C++20).
FUZZ_PACKAGES := clang-16 libclang-rt-16-dev

.PHONY: all deps fuzz-deps install-packages configure build test bench fuzz fuzz-build clean format format-check demo \
        install uninstall install-printer uninstall-printer

all: build

deps:
	@$(MAKE) --no-print-directory install-packages INSTALL_LIST="$(PACKAGES)"

fuzz-deps:
	@$(MAKE) --no-print-directory install-packages INSTALL_LIST="$(PACKAGES) $(FUZZ_PACKAGES)"

install-packages:
	@missing=""; \
	for p in $(INSTALL_LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

# A compiler that dies without a word (a process killed on a crowded machine)
# fails one step; the build goes on once more with fewer jobs, and a real
# error fails again there.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) || { echo "== build step failed; building once more with 2 jobs"; cmake --build $(BUILD_DIR) -j 2; }

test: build format-check
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The main job: the samples of Samples/ (a scanned and a born-digital PDF)
# converted through the main program, without a window, into word-processor
# documents (the silent run of two files) and searchable PDF files (a
# Transform call to the program's automation server, as the context menu
# makes it). The program's settings and registrations stay in DEMO_DIR.
DEMO_DIR ?= $(BUILD_DIR)/demo
demo: build
	@set -e; rm -rf "$(DEMO_DIR)"; mkdir -p "$(DEMO_DIR)/docx" "$(DEMO_DIR)/pdf"; \
	demo="$$(cd "$(DEMO_DIR)" && pwd)"; bin="$$(cd "$(BUILD_DIR)/bin" && pwd)"; \
	export CALVEX_REGISTRY_DIR="$$demo/registry" XDG_CONFIG_HOME="$$demo/config" XDG_DATA_HOME="$$demo/data"; \
	[ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] || export QT_QPA_PLATFORM=offscreen; \
	for kind in docx pdf; do cp Samples/scanned.pdf Samples/born-digital.pdf "$$demo/$$kind/"; done; \
	mkdir -p "$$demo/registry"; \
	printf 'CALVEX-REGISTRY 1\n[Software\\Zentu\\PDFCalvex\\3.00\\Export\\doc]\n"Mode"=sz:"docx"\n' > "$$demo/registry/user.reg"; \
	echo "== Word-processor documents (silent run: Calvex scanned.pdf born-digital.pdf)"; \
	(cd "$$demo/docx" && "$$bin/Calvex" scanned.pdf born-digital.pdf); \
	echo "== Searchable PDF files (automation server: Transform to \"Acrobat\")"; \
	"$$bin/Calvex" -Install; \
	"$$bin/calvex-transform" Acrobat "$$demo/pdf/scanned.pdf" "$$demo/pdf/born-digital.pdf"; \
	waited=0; \
	while ! { [ -f "$$demo/pdf/scanned(1).pdf" ] && [ -f "$$demo/pdf/born-digital(1).pdf" ]; }; do \
	  pgrep -f "^$$bin/Calvex -Automation" > /dev/null || { sleep 1; break; }; \
	  sleep 1; waited=$$((waited + 1)); \
	  [ $$((waited % 15)) -ne 0 ] || echo "   the automation server is still converting ($$waited s)"; \
	done; \
	echo "== Results"; \
	for f in "$$demo/docx/scanned.docx" "$$demo/docx/born-digital.docx" "$$demo/pdf/scanned(1).pdf" "$$demo/pdf/born-digital(1).pdf"; do \
	  if [ -f "$$f" ]; then echo "$$f"; else echo "missing: $$f"; exit 1; fi; done

# The installed program: lib/calvex (the program folder), bin/calvex, the
# desktop entry, the icon and the AppStream file (Desktop/CMakeLists.txt);
# make uninstall removes them again (Desktop/uninstall.sh).
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

uninstall:
	Desktop/uninstall.sh "$(BUILD_DIR)" "$(PREFIX)" "$(DESTDIR)"

# The printer queue "PDF-Calvex-3.0" of the system's CUPS (as root, after make
# install): the backend "calvex" (mode 0700, so that CUPS runs it as root and
# it can hand each job to the program as the job's user), its text filter,
# and the queue over the printer description of the installed program, its
# device naming the program folder whose job program takes the jobs.
CUPS_SERVERBIN ?= $(shell cups-config --serverbin 2> /dev/null || echo /usr/lib/cups)
install-printer:
	install -m 0700 "$(PREFIX)/lib/calvex/calvex-cups-backend" "$(CUPS_SERVERBIN)/backend/calvex"
	install -m 0755 "$(PREFIX)/lib/calvex/calvex-texttopdf" "$(CUPS_SERVERBIN)/filter/calvex-texttopdf"
	lpadmin -p PDF-Calvex-3.0 -E -v "calvex:$(PREFIX)/lib/calvex" -P "$(PREFIX)/share/ppd/calvex/PDF-Calvex-3.0.ppd"

uninstall-printer:
	-lpadmin -x PDF-Calvex-3.0
	rm -f "$(CUPS_SERVERBIN)/backend/calvex" "$(CUPS_SERVERBIN)/filter/calvex-texttopdf"

# Every C and C++ file of the tree in the one format of .clang-format.
CLANG_FORMAT ?= clang-format-16
FORMAT_FILES = git ls-files -z -- '*.cpp' '*.h' '*.c'

format: deps
	@$(FORMAT_FILES) | xargs -0 -r -P $(JOBS) -n 50 $(CLANG_FORMAT) -i

format-check: deps
	@$(FORMAT_FILES) | xargs -0 -r -P $(JOBS) -n 50 $(CLANG_FORMAT) --dry-run --Werror \
	  || { echo "Files out of format: run 'make format'"; exit 1; }

# The benchmark programs are listed by the build (they sit in the program folder).
bench: build
	@$(MAKE) --no-print-directory install-packages INSTALL_LIST="$(BENCH_PACKAGES)"
	@list=$(BUILD_DIR)/bench-programs.txt; \
	[ -s "$$list" ] || { echo "No benchmark programs were built (is libbenchmark-dev installed?)"; exit 1; }; \
	failed=""; \
	for b in $$(cat "$$list"); do echo "== $$(basename $$b)"; "$$b" || failed="$$failed $$(basename $$b)"; done; \
	[ -z "$$failed" ] || { echo "Benchmarks that failed:$$failed"; exit 1; }

# The fuzzing build: its own folder configured with clang; only the harnesses
# and the libraries they link are built.
FUZZ_DIR       ?= build-fuzz
FUZZ_CC        ?= clang-16
FUZZ_CXX       ?= clang++-16
FUZZ_SECONDS   ?= 60
FUZZ_HARNESSES := RegistryHive VersionSection Archive ComWire CommandLine PdfBatch PreprocessingData MailMessage PrinterText StampText \
	  ImageFile PageBarcodes PageEnhancement NewsStore PrinterImages PdfToolkit PdfStamps
# Options of every run: the memory a single input may ask for, and the time.
FUZZ_OPTIONS   ?= -malloc_limit_mb=2048 -rss_limit_mb=4096 -timeout=60
# Options of the timed runs: no names of newly reached functions in the log
# (each is looked up by a symbolizer that reads the debug information of the
# libraries: up to a third of a minute's run on the larger harnesses).
FUZZ_RUN_OPTIONS ?= -print_funcs=0
# Sanitizer options per harness: every module of the engine exports its own
# base-library marker, which the address sanitizer reports as one global
# defined twice when a program links or loads two such modules. The freed
# memory kept back to catch a use after free is 64 MB (as fuzzing farms run
# it) instead of 256 MB: a harness whose libraries allocate much per input
# (the PDF toolkit's key derivation) otherwise spends half its time faulting
# in fresh pages, and one input's use of memory it freed is still caught.
# The stack kept of every allocation is 8 calls deep instead of 30: the
# harnesses on qpdf and poppler allocate thousands of times per input, and a
# report still names the calls that made the memory.
FUZZ_ASAN      := detect_leaks=1:quarantine_size_mb=64:malloc_context_size=8
FUZZ_TWO_MODULES := PdfBatch PageBarcodes PageEnhancement
# The harnesses on qpdf, the batch's on poppler (which parses a form's
# object again at every draw of it), and the barcodes' (whose page analysis
# makes an object of every run, stroke and separator piece) make thousands of
# small allocations an input, and the sanitizer's bookkeeping of them (each
# one's stack, the freed memory kept back) is the larger part of their time:
# there every allocation keeps 2 calls of its stack and 16 MB of freed memory
# are kept back, which takes a sixth to a quarter off an input of the
# printer's image harness, and a seventh off the barcodes' inputs. A
# fault's report still names the access and the calls that made and freed
# the memory (the kept input, run again without these options, gives the
# whole stacks).
FUZZ_LEAN_ALLOCATION := PrinterImages PdfToolkit PdfStamps PdfBatch PageBarcodes
FUZZ_LEAN_ASAN := malloc_context_size=2:quarantine_size_mb=16
# The harnesses over the layout library reach so many of its edges with every
# input that the fuzzer's weighting of inputs by rare edges (its default
# schedule) costs more than the input itself: they run with the plain one.
FUZZ_PLAIN_SCHEDULE := PdfBatch PageBarcodes PageEnhancement

fuzz-build: fuzz-deps
	CC=$(FUZZ_CC) CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALVEX_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix Fuzz,$(FUZZ_HARNESSES))

# The environment of a harness run: the leak checker's suppressions and the
# sanitizer options of the harness.
FUZZ_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/Fuzz/LeakSuppressions.txt \
	  ASAN_OPTIONS=$(FUZZ_ASAN)$$( case " $(FUZZ_TWO_MODULES) " in *" $$h "*) echo ":detect_odr_violation=0";; esac )$$( \
	    case " $(FUZZ_LEAN_ALLOCATION) " in *" $$h "*) echo ":$(FUZZ_LEAN_ASAN)";; esac )

# Harnesses run at once by make fuzz: each is one process pinned to a core of
# its own (the cores FUZZ_CORES lists, by default 0 to FUZZ_JOBS-1), so that
# FUZZ_SECONDS is still the time of one core. With 1 the harnesses run one
# after the other, on the first core of FUZZ_CORES when it is given, else on
# any core.
FUZZ_JOBS      ?= 1
FUZZ_CORES     ?= $(shell seq -s ' ' 0 $$(( $(FUZZ_JOBS) - 1 )))
FUZZ_ONE_CORE  := $(if $(filter file default,$(origin FUZZ_CORES)),,$(firstword $(FUZZ_CORES)))

# run_harness <Name> [core]: the harness, on the core when one is given. It
# first replays its seeds and saved faults once under the sanitizers (a saved
# leak or undefined behaviour shows here), then runs FUZZ_SECONDS on a working
# corpus that starts from its seeds; the inputs of faults land in
# $(FUZZ_DIR)/faults (copy them to Fuzz/<Name>/faults). What it reports goes
# to its own file, $(FUZZ_DIR)/logs/<Name>.out (the fuzzer's whole log to
# <Name>.log), and its result (0: clean) to <Name>.rc.
define FUZZ_RUN_HARNESS
run_harness() { \
  h=$$1; pin=""; [ -z "$$2" ] || pin="taskset -c $$2"; out=$(FUZZ_DIR)/logs/$$h.out; \
  { echo "== $$h: replay of the seeds and faults$${2:+ (core $$2)}"; \
    saved=$$(find Fuzz/$$h/corpus Fuzz/$$h/faults -type f ! -name '.*' 2>/dev/null | sort); \
    if ! $(FUZZ_ENV) $$pin $(FUZZ_DIR)/bin/Fuzz$$h $(FUZZ_OPTIONS) $$saved > $(FUZZ_DIR)/replay-$$h.log 2>&1; then \
      grep -E "ERROR|fault:|SUMMARY" $(FUZZ_DIR)/replay-$$h.log; rc=1; \
    else \
      echo "== $$h ($(FUZZ_SECONDS) s)"; mkdir -p $(FUZZ_DIR)/corpus/$$h; \
      $(FUZZ_ENV) $$pin $(FUZZ_DIR)/bin/Fuzz$$h $(FUZZ_OPTIONS) $(FUZZ_RUN_OPTIONS) -max_total_time=$(FUZZ_SECONDS) \
        $$( case " $(FUZZ_PLAIN_SCHEDULE) " in *" $$h "*) echo "-entropic=0";; esac ) \
        -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/faults/$$h- \
        $(FUZZ_DIR)/corpus/$$h Fuzz/$$h/corpus > $(FUZZ_DIR)/logs/$$h.log 2>&1; rc=$$?; \
      grep -E "stat::number_of_executed_units|ERROR|fault:|SUMMARY|Test unit written" $(FUZZ_DIR)/logs/$$h.log; \
    fi; } > $$out 2>&1; \
  echo $$rc > $(FUZZ_DIR)/logs/$$h.rc; \
}
endef

# The harnesses are dealt to the cores in turn; each core's share runs one
# after the other. The reports are printed in the harnesses' order, each as
# soon as it and every one before it are done; the harnesses that found
# faults are named at the end.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_DIR)/faults; rm -rf $(FUZZ_DIR)/logs; mkdir -p $(FUZZ_DIR)/logs; \
	$(FUZZ_RUN_HARNESS); \
	harnesses=($(FUZZ_HARNESSES)); cores=($(FUZZ_CORES)); jobs=$(FUZZ_JOBS); \
	[ "$$jobs" -ge 1 ] 2>/dev/null && [ $${#cores[@]} -ge "$$jobs" ] \
	  || { echo "FUZZ_JOBS must be a number from 1 to the cores FUZZ_CORES lists ($${#cores[@]})"; exit 2; }; \
	if [ "$$jobs" -gt 1 ]; then \
	  for ((w = 0; w < jobs; w++)); do \
	    ( for ((i = w; i < $${#harnesses[@]}; i += jobs)); do run_harness $${harnesses[i]} $${cores[w]}; done ) & \
	  done; \
	fi; \
	failed=""; \
	for h in $${harnesses[@]}; do \
	  if [ "$$jobs" -eq 1 ]; then run_harness $$h "$(FUZZ_ONE_CORE)"; fi; \
	  while [ ! -e $(FUZZ_DIR)/logs/$$h.rc ]; do sleep 1; done; \
	  cat $(FUZZ_DIR)/logs/$$h.out; \
	  [ "$$(cat $(FUZZ_DIR)/logs/$$h.rc)" = 0 ] || failed="$$failed $$h"; \
	done; \
	wait; \
	[ -z "$$failed" ] || { echo "Harnesses that found faults:$$failed"; exit 1; }

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
