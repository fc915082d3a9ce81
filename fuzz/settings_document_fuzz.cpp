// An emulator settings document as the program reads it after File/Open (a
// file given to emulator_settings::load), some passes of the generators and
// the plant on the built-in image, then a save: what was saved must read
// back to the same generators and plant objects (and so would save to the
// same bytes again).
#include <dlfcn.h>
#include <fcntl.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/state_reset.h"
#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/fuzz_start.h"
#include "host/model/emulator_settings.h"
#include "host/model/settings_document.h"
#include "platform/test_clock.h"

namespace {

constexpr int kPasses = 3;
constexpr int kPlantStepsPerPass = 10;
constexpr int kPassMs = 100;

platform::TestClock g_clock({2026, 6, 30, 23, 59, 59, 0});
std::string g_folder;
std::string g_documentPath;
std::string g_savedPath;
// The input's file, open for the harness from the start to the end.
int g_document = -1;

void Check(bool ok) {
    if (!ok) std::abort();
}

void RemoveFolder() {
    if (g_document >= 0) close(g_document);
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

bool SameRecords(const emulator_settings& a, const emulator_settings& b) {
    if (a.generators().size() != b.generators().size()) return false;
    for (size_t i = 0; i < a.generators().size(); ++i) {
        const generator_record& x = a.generators()[i];
        const generator_record& y = b.generators()[i];
        if (!x.channel.Equals(y.channel) || x.type != y.type || x.period != y.period || x.low != y.low ||
            x.high != y.high) {
            return false;
        }
    }
    for (int i = 0; i < plant_model::object_count; ++i) {
        const Unit& u = a.plant().object(i);
        const Unit& v = b.plant().object(i);
        if (!a.plant().target(i).Equals(b.plant().target(i)) || u.K_obp() != v.K_obp() || u.K_obm() != v.K_obm() ||
            u.tau() != v.tau() || u.T() != v.T() || u.K_nonlin() != v.K_nonlin() || u.sensivity() != v.sensivity() ||
            u.gap() != v.gap() || u.distortion() != v.distortion()) {
            return false;
        }
    }
    return true;
}

// Each run writes it anew from the start and cuts it to the input's length,
// which costs less than making the file again.
void WriteDocument(const uint8_t* data, size_t size) {
    Check(pwrite(g_document, data, size, 0) == static_cast<ssize_t>(size));
    Check(ftruncate(g_document, static_cast<off_t>(size)) == 0);
}

// libxml2 is not what is fuzzed and is not instrumented: its many small
// blocks come from the C library's allocator rather than the sanitizer's,
// which would cost most of a run. The program's own code keeps the
// sanitizer's. Each run frees the trees and the parser's tables that the
// next one makes again, so small blocks are kept on a free list of their
// size for the next run rather than going back to the C library. Only this
// thread calls libxml2.
using MallocFn = void* (*)(size_t);
using FreeFn = void (*)(void*);
using ReallocFn = void* (*)(void*, size_t);
MallocFn g_malloc;
FreeFn g_free;
ReallocFn g_realloc;

// Each block is preceded by its size, in a header that keeps the C
// library's alignment; sizes up to kSmallest * kSizes are rounded up to a
// multiple of kSmallest.
constexpr size_t kHeader = 16;
constexpr size_t kSmallest = 16;
constexpr size_t kSizes = 64;
void* g_freeBlocks[kSizes + 1];

#define NOT_STEERING __attribute__((no_sanitize("coverage")))
NOT_STEERING size_t& BlockSize(void* p) { return *reinterpret_cast<size_t*>(static_cast<char*>(p) - kHeader); }

NOT_STEERING void* XmlMalloc(size_t n) {
    const size_t kind = n == 0 ? 1 : (n + kSmallest - 1) / kSmallest;
    if (kind <= kSizes) {
        if (void* p = g_freeBlocks[kind]) {
            g_freeBlocks[kind] = *static_cast<void**>(p);
            return p;
        }
        n = kind * kSmallest;
    }
    char* block = static_cast<char*>(g_malloc(kHeader + n));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = n;
    return block + kHeader;
}

NOT_STEERING void XmlFree(void* p) {
    if (!p) return;
    const size_t n = BlockSize(p);
    if (n <= kSmallest * kSizes) {
        *static_cast<void**>(p) = g_freeBlocks[n / kSmallest];
        g_freeBlocks[n / kSmallest] = p;
    } else {
        g_free(static_cast<char*>(p) - kHeader);
    }
}

NOT_STEERING void* XmlRealloc(void* p, size_t n) {
    if (!p) return XmlMalloc(n);
    const size_t size = BlockSize(p);
    if (n <= size) return p;
    if (size > kSmallest * kSizes) {
        char* block = static_cast<char*>(g_realloc(static_cast<char*>(p) - kHeader, kHeader + n));
        if (!block) return nullptr;
        *reinterpret_cast<size_t*>(block) = n;
        return block + kHeader;
    }
    void* larger = XmlMalloc(n);
    if (!larger) return nullptr;
    std::memcpy(larger, p, size);
    XmlFree(p);
    return larger;
}

NOT_STEERING char* XmlStrdup(const char* s) {
    const size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(XmlMalloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

void UsePlainAllocatorForXml() {
    g_malloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    g_free = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    g_realloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    Check(g_malloc && g_free && g_realloc);
    Check(xmlMemSetup(XmlFree, XmlMalloc, XmlRealloc, XmlStrdup) == 0);
}

// The reader's messages on a bad encoding, which it prints whatever its
// options say, would fill the run's log; the load's result says as much.
NOT_STEERING void IgnoreXmlMessage(void*, const char*, ...) {}

}  // namespace

// The device runs on the built-in image from the start; the runs change only
// the channels' values, which each run's end puts back.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UsePlainAllocatorForXml();
    xmlSetGenericErrorFunc(nullptr, IgnoreXmlMessage);
    // The files in memory unless TMPDIR says otherwise: writing them to a
    // disk would cost more than the rest of a run.
    const char* base = std::getenv("TMPDIR");
    std::error_code ec;
    if (!base || !*base) base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string folder = std::string(base) + "/settings-fuzz-XXXXXX";
    Check(mkdtemp(folder.data()) != nullptr);
    g_folder = folder;
    std::atexit(RemoveFolder);
    g_documentPath = g_folder + "/emul01.dat";
    g_savedPath = g_folder + "/emul02.dat";
    g_document = open(g_documentPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(g_document >= 0);

    g_fuzzHost.stepGenerators = [] { g_emulatorSettings.step_generators(); };
    g_fuzzHost.stepPlant = [] { g_emulatorSettings.plant().tick(); };
    StartOnBuiltInImage(g_clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The settings object as at program start.
    Renew(g_emulatorSettings);
    g_clock.SetTick(0);

    WriteDocument(data, size);
    const settings_load_result loaded = g_emulatorSettings.load(g_documentPath);
    Check(loaded.from != settings_load_result::source::builtin);
    Check((loaded.from == settings_load_result::source::damaged_file) == !loaded.message.empty());
    g_emulatorSettings.clear_no_value_flags();

    for (int pass = 0; pass < kPasses; ++pass) {
        g_emulatorSettings.step_generators();
        for (int k = 0; k < kPlantStepsPerPass; ++k) g_emulatorSettings.plant().tick();
        g_clock.Advance(kPassMs);
    }
    for (CChannelRef ref(0, 0); ref.IsValid(); ref.Next()) {
        if (const CAbstractInput* input = GetInputObject(ref)) Check(std::isfinite(input->GetValue(ref)));
    }
    for (int i = 0; i < plant_model::object_count; ++i) Check(std::isfinite(g_emulatorSettings.plant().object(i).output()));

    std::string message;
    Check(g_emulatorSettings.save(g_savedPath, &message, false));
    emulator_settings reread;
    const settings_load_result again = reread.load(g_savedPath);
    Check(again.from == settings_load_result::source::file);
    Check(SameRecords(g_emulatorSettings, reread));

    // The channels' values and flags as the start left them.
    RebuildChannelObjects(true);
    return 0;
}
