// Writes the seeds of the settings document target into the folder given:
// the built-in document and a few documents that take the reader's other
// ways (a decimal point, missing and repeated elements, comments, another
// encoding).
#include "fuzz/support/seed_writer.h"
#include "host/model/builtin_settings.h"

using seed_writer::Write;

int main(int argc, char** argv) {
    if (!seed_writer::Open(argc, argv)) return 2;
    Write("builtin", kBuiltinSettings, kBuiltinSettingsSize);
    Write("points-and-repeats",
          "<?xml version='1.0'  encoding='windows-1251'  standalone='yes'?>"
          "<emulator><inputs><Input num=\"257\" type=\"2\" period=\"1.5e1\" low=\"-20.25\" high=\"45\"/>"
          "<Input num=\"257\" type=\"1\" period=\"60\" low=\"0\" high=\"1E+3\"/><Other num=\"768\" type=\"1\"/>"
          "<Input num=\"x\"/></inputs>"
          "<objects><Unit num=\"1\" K_obp=\"-2,5\" order=\"3\"><T val=\"100\"/><T/></Unit>"
          "<Unit K_obm=\"0.1\" order=\"1\"><T val=\"5\"/><T val=\"7\"/><T val=\"9\"/></Unit>"
          "<!-- no num --><Unit num=\"65535\" tau=\"99999999\" sensivity=\"0\" gap=\"500\" distortion=\"1e300\"/>"
          "</objects></emulator>");
    Write("no-objects", "<?xml version=\"1.0\"?>\n<emulator><inputs/></emulator>\n");
    Write("utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><emulator><objects><Unit num=\"256\">"
                   "<T val=\" 12 \"/></Unit></objects><!-- комментарий --></emulator>");
    Write("not-settings", "<?xml version=\"1.0\"?><settings><inputs/></settings>");
    return 0;
}
