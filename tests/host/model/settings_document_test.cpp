/*
 * Checks that emulator settings keep their values on the way between memory, XML text and disk.
 * Number formatting, file name derivation and the XML reader and writer are first tested alone, on
 * plain values and byte strings. A fixture then starts an emulator_settings object from the
 * built-in document and drives load and save on files in a temporary folder, so a test's state is
 * the built-in settings plus what the test changed, and expectations about kept values rest on
 * that start. The last fixture repeats number and file checks under a process-wide locale with a
 * decimal comma, which it must undo before other tests run.
 */
#include "host/model/settings_document.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "host/model/builtin_settings.h"
#include "host/model/emulator_settings.h"
#include "host/model/host_channel.h"
#include "tests/support/demo_device.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Number text

void CheckNumberText() {
    // The table pins where plain digits give way to an exponent: 1234567 stays plain while 1e7
    // becomes 1E+07, and 0.000015 stays plain while -2.5e-6 becomes -2,5E-06. The text is the
    // shortest that still names the same float, so 0.3f gives 0,3 but 1.0000001f needs eight
    // digits. NaN, infinity and negative zero are written as 0, so a document never holds a text
    // for them that the reader would refuse.
    struct Single {
        float v;
        const char* text;
    } singles[] = {{100.0f, "100"}, {0.3f, "0,3"}, {1.1f, "1,1"}, {-2.5f, "-2,5"}, {240.0f, "240"},
                   {0.0f, "0"}, {-0.0f, "0"}, {1e20f, "1E+20"}, {1.0000001f, "1,0000001"}, {1234567.0f, "1234567"},
                   {100000.0f, "100000"}, {1e-4f, "0,0001"}, {1.5e-5f, "0,000015"}, {1e7f, "1E+07"},
                   {-2.5e-6f, "-2,5E-06"},
                   {std::numeric_limits<float>::quiet_NaN(), "0"}, {std::numeric_limits<float>::infinity(), "0"}};
    for (const Single& s : singles) EXPECT_EQ(format_single(s.v), s.text);
    // The sum differs from 0.3 in its last bits, so 17 digits are needed to read the same double
    // back; a shorter text would change the value on each save and load.
    EXPECT_EQ(format_double(0.1 + 0.2), "0,30000000000000004");
    EXPECT_EQ(format_double(1.1), "1,1");
    EXPECT_EQ(format_double(2e6), "2000000");
    // Doubles change to an exponent later than floats: fifteen digits are still plain, and 1e15,
    // which would need sixteen, is not.
    EXPECT_EQ(format_double(123456789012345.0), "123456789012345");
    EXPECT_EQ(format_double(1e15), "1E+15");
    EXPECT_EQ(format_integer(-4000), "-4000");

    // Comma and dot both count as the decimal mark, but one number may hold a single mark, so
    // 1.000,5 with a thousands dot is refused. Blanks around a number are dropped, blanks inside
    // it are not. Words and forms that the C library's strtod would accept, such as inf, nan and
    // 0x10, must be refused, and so must a value too large for a double, such as 1e999.
    struct Parse {
        const char* text;
        double want;  // NaN: not a number
    } parses[] = {
        {"0,3", 0.3}, {"0.3", 0.3}, {" 12 ", 12}, {"-0,5", -0.5}, {"+2", 2}, {"1,5E-3", 0.0015}, {"1e3", 1000},
        {",5", 0.5}, {"5,", 5}, {"", NAN}, {"  ", NAN}, {"abc", NAN}, {"1,2,3", NAN}, {"1 000", NAN},
        {"1.000,5", NAN}, {"inf", NAN}, {"-infinity", NAN}, {"nan", NAN}, {"0x10", NAN}, {"1e999", NAN},
        {",", NAN}, {"1e", NAN}, {"--1", NAN}, {"+-1", NAN}, {"1e+", NAN}, {"12abc", NAN},
    };
    for (const Parse& p : parses) {
        const auto v = parse_double(p.text);
        // NaN compares unequal even to itself, so the marker for a refused text has to be found
        // with isnan and not with ==.
        if (std::isnan(p.want)) {
            EXPECT_FALSE(v.has_value()) << '"' << p.text << '"';
        } else {
            // The value is dereferenced on the next line, so an empty result must stop here.
            // ASSERT returns from this helper alone, which works because the helper returns void;
            // the calling test then goes on.
            ASSERT_TRUE(v.has_value()) << '"' << p.text << '"';
            EXPECT_DOUBLE_EQ(*v, p.want) << '"' << p.text << '"';
        }
    }
    // The largest float is about 3.4e38, so 1e39 is a valid double that must be refused and not
    // turned into infinity.
    EXPECT_FALSE(parse_single("1e39").has_value());  // beyond a single float
    EXPECT_EQ(parse_single("0,3"), 0.3f);

    // Both limits are inclusive bounds for the parsed value: 65536 fails against a high of 65535,
    // and -1 fails against a low of 0. Whole numbers must be written as such, so 4000.0 and 1e3
    // are refused although their values are whole. The twenty-digit text checks that overflow of
    // long long is a refusal and not a wrapped value.
    struct Integer {
        const char* text;
        long long low, high;
        bool ok;
        long long want;
    } integers[] = {
        {"4000", 0, 1 << 30, true, 4000}, {" -12 ", -100, 100, true, -12}, {"+7", 0, 10, true, 7},
        {"4000,5", 0, 1 << 30, false, 0}, {"4000.0", 0, 1 << 30, false, 0}, {"-1", 0, 65535, false, 0},
        {"65536", 0, 65535, false, 0}, {"99999999999999999999", 0, 1 << 30, false, 0}, {"1e3", 0, 10000, false, 0},
        {"", 0, 1, false, 0}, {"+", 0, 1, false, 0},
    };
    for (const Integer& i : integers) {
        const auto v = parse_integer(i.text, i.low, i.high);
        EXPECT_EQ(v.has_value(), i.ok) << '"' << i.text << '"';
        // The expectation above does not stop the loop, so both conditions are needed: without the
        // test of v, a wrongly refused text would dereference an empty optional.
        if (v && i.ok) {
            EXPECT_EQ(*v, i.want) << i.text;
        }
    }
}

TEST(NumberTextTest, CommaNumbersInAndOut) { CheckNumberText(); }

// The search ignores case, looks at the part after the last slash and takes the last match. When
// there is no match, the first four characters of the name are overwritten: config.dat loses conf
// and becomes emulig.dat, cfg.dat loses its dot too, and names of fewer than four characters
// become just emul. Overwriting emul01.dat that way would yield the same name, so .emul is
// appended, or saving the settings would replace the image.
TEST(DeriveFileNameTest, ReplacesTheLastEeprOfTheFileNameOnly) {
    struct Case {
        const char* image;
        const char* settings;
    } cases[] = {
        {"eeprdemo.dat", "emuldemo.dat"},
        {"/data/eepr01.dat", "/data/emul01.dat"},
        {"/x/EEPRtest.dat", "/x/emultest.dat"},
        {"/x/eepr_eepr.dat", "/x/eepr_emul.dat"},
        {"/x/EePr5.dat", "/x/emul5.dat"},
        {"/srv/eeprom/EEPR02.DAT", "/srv/eeprom/emul02.DAT"},   // the folder keeps its letters
        {"/home/eepr/eeprom/cfg.dat", "/home/eepr/eeprom/emuldat"},
        {"config.dat", "emulig.dat"},
        {"xEEPR", "xemul"},
        {"a/eeprEEPReepr.dat", "a/eeprEEPRemul.dat"},
        {"ab", "emul"},
        {"/x/", "/x/emul"},
        {"", "emul"},
        {"/x/emul01.dat", "/x/emul01.dat.emul"},  // never the image's own name
    };
    for (const Case& c : cases) EXPECT_EQ(derive_file_name(c.image), c.settings) << c.image;
}

// The writer's bytes to the last one, for documents of every shape: no
// elements, elements without their values, values at their limits, units
// without and with time constants.
TEST(SettingsDocumentWriterTest, WritesExactlyTheseBytes) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n";
    // The writer has to turn the non-finite values and the negative zero of the third input into a
    // plain 0, just as format_single does.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    settings_content full;
    // An element with no values set is written with defaults for its attributes, for example high
    // 100 for an input and num 65535 for a unit.
    full.inputs.push_back({});
    full.inputs.push_back({4294967295u, 7u, 1.0f / 3, -1e-20f, 1e20f});
    full.inputs.push_back({257u, 1u, nan, -std::numeric_limits<float>::infinity(), -0.0f});
    full.units.push_back({});
    // The members follow the order of the attributes in the expected text, from num to distortion,
    // with the time constants last. They are set to large and odd values to show that the writer
    // passes them on as they are.
    unit_element unit{65535, 0.1 + 0.2, -1000.0, 3600000, 100, -100, 65535, 100, 1e-7, {}};
    // A time constant without a value is written as 10. The order attribute says 100 while three T
    // elements follow, so the writer neither pads nor cuts the list to the order, and -5 goes out
    // unchanged: limits are applied when settings are read into the plant, not here.
    unit.T = {std::nullopt, 3600000, -5};
    full.units.push_back(unit);
    settings_content units_only;
    units_only.units.push_back({});
    struct Case {
        const char* name;
        const settings_content* content;
        std::string want;
    };
    const settings_content nothing;
    // The table keeps pointers to the contents, so the contents must be complete before it is used
    // and must outlive the loop below.
    const Case cases[] = {
        {"nothing", &nothing, head + "<emulator><inputs/><objects/></emulator>\n"},
        {"units only", &units_only,
         head + "<emulator><inputs/><objects><Unit num=\"65535\" K_obp=\"1\" K_obm=\"1\" tau=\"0\" order=\"1\" "
                "K_nonlin=\"0\" sensivity=\"2048\" gap=\"0\" distortion=\"0\"/></objects></emulator>\n"},
        {"full", &full,
         head + "<emulator><inputs><Input num=\"0\" type=\"0\" period=\"0\" low=\"0\" high=\"100\"/>"
                "<Input num=\"4294967295\" type=\"7\" period=\"0,33333334\" low=\"-1E-20\" high=\"1E+20\"/>"
                "<Input num=\"257\" type=\"1\" period=\"0\" low=\"0\" high=\"0\"/></inputs><objects>"
                "<Unit num=\"65535\" K_obp=\"1\" K_obm=\"1\" tau=\"0\" order=\"1\" K_nonlin=\"0\" sensivity=\"2048\" "
                "gap=\"0\" distortion=\"0\"/>"
                "<Unit num=\"65535\" K_obp=\"0,30000000000000004\" K_obm=\"-1000\" tau=\"3600000\" order=\"100\" "
                "K_nonlin=\"-100\" sensivity=\"65535\" gap=\"100\" distortion=\"1E-07\">"
                "<T val=\"10\"/><T val=\"3600000\"/><T val=\"-5\"/></Unit></objects></emulator>\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(write_settings_document(*c.content), c.want) << c.name;
}

// The reader's own windows-1251 against the system's converter, which
// libxml2 still uses for the code page's other name: every byte alone, a
// text long enough to be converted in many pieces, and the byte without a
// character at several places, which must give the same reason.
TEST(SettingsDocumentEncodingTest, Windows1251ReadsAsTheSystemConverterReadsIt) {
    // The text is empty and the result is ignored; the call matters because it must come before
    // the lookup of the handler on the next line.
    parse_settings_document("", 0);  // the reader's set-up
    xmlCharEncodingHandler* own = xmlFindCharEncodingHandler("windows-1251");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->input, nullptr);  // the system's converter has none
    // A handler found by name may have been allocated for the caller, as libxml2 does for
    // converters of the system, so it is closed after use.
    xmlCharEncCloseFunc(own);
    // Places the text in an attribute and in a comment, so the converter meets it twice, and
    // returns the attribute's value as libxml2 holds it, in UTF-8. A document that cannot be
    // parsed gives a fixed string instead, so two failures compare equal.
    const auto read = [](const std::string& text, const char* encoding) {
        const std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<e a=\"" + text +
                                "\"><!-- " + text + " --></e>";
        xmlDoc* d = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!d) return std::string("(not read)");
        xmlChar* a = xmlGetNoNsProp(xmlDocGetRootElement(d), reinterpret_cast<const xmlChar*>("a"));
        // The property is a copy owned by the caller. It is copied into a std::string before both
        // the copy and the document are freed.
        std::string value = a ? reinterpret_cast<const char*>(a) : "(none)";
        xmlFree(a);
        xmlFreeDoc(d);
        return value;
    };
    for (int b = 0x20; b < 0x100; ++b) {
        // A quote would end the attribute value, and an ampersand or a less-than sign would start
        // markup in it, so such bytes would test the XML syntax and not the conversion. The loop
        // starts at 0x20 because XML forbids most control characters below it.
        if (b == '"' || b == '&' || b == '<' || b == '-') continue;
        const std::string text(1, static_cast<char>(b));
        EXPECT_EQ(read(text, "windows-1251"), read(text, "CP1251")) << "byte " << b;
    }
    std::string all;
    // The 64 letters from 0xC0 to 0xFF repeated 400 times make 25600 bytes, each of which becomes
    // two bytes in UTF-8, so the output is twice as long as the input.
    for (int k = 0; k < 400; ++k) {
        for (int b = 0xC0; b < 0x100; ++b) all += static_cast<char>(b);
    }
    EXPECT_EQ(read(all, "windows-1251"), read(all, "CP1251"));

    for (size_t at : {0u, 1u, 100u, 5000u}) {
        // Byte 0x98 has no character in windows-1251. The offsets put it first, second, and
        // further into the text, so the converter has to report it both at once and after it has
        // already delivered good characters.
        std::string text = all.substr(0, at) + "\x98" + all.substr(at);
        const std::string ours = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<emulator a=\"" + text + "\"/>";
        const std::string system = "<?xml version=\"1.0\" encoding=\"CP1251\"?>\n<emulator a=\"" + text + "\"/>";
        const document_read_result a = parse_settings_document(ours.data(), ours.size());
        const document_read_result b = parse_settings_document(system.data(), system.size());
        EXPECT_EQ(a.state, document_read_result::status::damaged) << at;
        // The reason may name a line and column, so equal texts also mean that both converters
        // stop at the same position.
        EXPECT_EQ(a.reason, b.reason) << at;
    }
}

// ---------------------------------------------------------------------------
// Documents on the built-in image

std::string Doc(const std::string& inner, const char* encoding = "windows-1251") {
    // The inner text is inserted as raw bytes and is not converted, so letters outside ASCII must
    // already be in the encoding named by the second argument.
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\" standalone=\"yes\"?>\n<emulator>" + inner +
           "</emulator>";
}

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps line ends as they are, so the result can be compared byte for byte. A file
    // that cannot be opened gives an empty string and no error.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // The stream is closed, and so flushed, when the function returns; a load right after the call
    // sees the complete text.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class SettingsDocumentTest : public DemoDeviceTest {
protected:
    void SetUp() override {
        DemoDeviceTest::SetUp();
        // The process id in the name keeps test programs that run at the same time apart. An
        // earlier process may have had the same id and left a folder behind, so it is removed
        // before the new one is made.
        dir_ = fs::temp_directory_path() / ("settings_document_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        settings_.load_builtin();
    }
    void TearDown() override {
        std::error_code ec;
        // One test makes this file read-only; its permissions are given back before the clean-up.
        // Passing an error code keeps the call from throwing in the tests where the file does not
        // exist.
        fs::permissions(dir_ / "readonly.dat", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    // Goes through a real file, so the checks that load makes on files are covered as well as the
    // parser. The name is the same for each call, and a later text replaces the earlier one.
    settings_load_result LoadText(const std::string& text) {
        const fs::path p = dir_ / "emul.dat";
        WriteFile(p, text);
        return settings_.load(p.string());
    }

    const generator_record& Gen(uint32_t num) { return settings_.find_generator(channel_from_host_number(num)); }
    const Unit& Obj(int i) { return settings_.plant().object(i); }
    // Gives the target in the form the document uses: the device number times 256 plus the
    // channel, so device 1 channel 3 is 259, and 65535 for an object without a target.
    uint32_t Target(int i) { return host_channel_number(settings_.plant().target(i)); }

    // Every generator with new-record values, every object with no target
    // and the default parameters.
    void ExpectDefaults() {
        for (const generator_record& r : settings_.generators()) {
            EXPECT_EQ(r.type, 0u);
            EXPECT_EQ(r.period, 0.0f);
            EXPECT_EQ(r.low, 0.0f);
            EXPECT_EQ(r.high, 100.0f);
        }
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(Target(i), 65535u);
            EXPECT_EQ(Obj(i).K_obp(), 1.0);
            EXPECT_EQ(Obj(i).tau(), 0);
            EXPECT_EQ(Obj(i).T(), std::vector<int>{10});
            EXPECT_EQ(Obj(i).sensivity(), 2048);
        }
    }

    fs::path dir_;
    emulator_settings settings_;
};

// Saves changed settings, checks parts of the bytes, then loads the file into a second object and
// compares the two field by field. The comparisons are exact even for floating point, because the
// written text must identify the same value.
TEST_F(SettingsDocumentTest, SavedDocumentHasTheFormatAndReadsBackEqual) {
    // Values whose shortest text needs many digits.
    settings_.set_low(CChannelRef(0, 5), 1.0f / 3);
    settings_.set_high(CChannelRef(0, 5), -1e-20f);
    settings_.set_type(CChannelRef(3, 1), 1);
    // Three time constants go with the order of 3 passed after them. The array is local, and the
    // test reads the values back from the plant later.
    const int T[] = {123, 4567, 10};
    settings_.plant().object(5).set(0.1 + 0.2, -2.0 / 3, 12340, T, 3, -15, 512, 7, 0.125);
    settings_.plant().set_target(5, CChannelRef(1, 3));

    const fs::path p = dir_ / "saved.dat";
    std::string message;
    ASSERT_TRUE(settings_.save(p.string(), &message)) << message;
    const std::string bytes = ReadFile(p);
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means the text begins with the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>", 0), 0u);
    EXPECT_NE(bytes.find("<emulator><inputs><Input num=\"0\" type=\"0\" period=\"0\" low=\"0\" high=\"100\"/>"),
              std::string::npos);
    EXPECT_NE(bytes.find("<Input num=\"257\" type=\"1\" period=\"240\" low=\"20\" high=\"45\"/>"), std::string::npos);
    EXPECT_NE(bytes.find("</inputs><objects><Unit num=\"0\" K_obp=\"1,1\" K_obm=\"1,1\" tau=\"4000\" order=\"2\" "
                         "K_nonlin=\"0\" sensivity=\"1024\" gap=\"1\" distortion=\"0,3\"><T val=\"3000\"/>"
                         "<T val=\"2000\"/></Unit>"),
              std::string::npos);
    // An object without a target still has its parameters written, under num 65535, so they are
    // not lost when no channel is assigned.
    EXPECT_NE(bytes.find("<Unit num=\"65535\" K_obp=\"0,5\""), std::string::npos);
    EXPECT_NE(bytes.find("<Unit num=\"259\" K_obp=\"0,30000000000000004\""), std::string::npos);
    EXPECT_NE(bytes.find("</objects></emulator>"), std::string::npos);
    const size_t body = bytes.find("<emulator>");
    // The first line break or tab after the root element starts must be the last byte, which shows
    // at once that the body is one line and that the file ends with a line break.
    EXPECT_EQ(bytes.find_first_of("\n\t", body), bytes.size() - 1);  // no blanks between elements

    emulator_settings back;
    const settings_load_result r = back.load(p.string());
    EXPECT_EQ(r.from, settings_load_result::source::file);
    // The loop indexes both lists with one counter, so unequal sizes have to end the test here.
    ASSERT_EQ(back.generators().size(), settings_.generators().size());
    for (size_t k = 0; k < back.generators().size(); ++k) {
        const generator_record& a = settings_.generators()[k];
        const generator_record& b = back.generators()[k];
        EXPECT_EQ(a.channel, b.channel);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.period, b.period);
        EXPECT_EQ(a.low, b.low);
        EXPECT_EQ(a.high, b.high);
    }
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Unit& a = settings_.plant().object(i);
        const Unit& b = back.plant().object(i);
        EXPECT_EQ(settings_.plant().target(i), back.plant().target(i));
        EXPECT_EQ(a.K_obp(), b.K_obp());
        EXPECT_EQ(a.K_obm(), b.K_obm());
        EXPECT_EQ(a.tau(), b.tau());
        EXPECT_EQ(a.T(), b.T());
        EXPECT_EQ(a.K_nonlin(), b.K_nonlin());
        EXPECT_EQ(a.sensivity(), b.sensivity());
        EXPECT_EQ(a.gap(), b.gap());
        EXPECT_EQ(a.distortion(), b.distortion());
    }
}

// Compares the contents of two parsed documents and not their bytes, because the written one also
// lists generators that the built-in one leaves out.
TEST_F(SettingsDocumentTest, BuiltInDocumentReadAndWrittenBackIsTheSame) {
    settings_content written;
    settings_.write_inputs(written);
    settings_.plant().write_units(written);
    const std::string bytes = write_settings_document(written);
    const document_read_result again = parse_settings_document(bytes.data(), bytes.size());
    const document_read_result builtin = parse_settings_document(kBuiltinSettings, kBuiltinSettingsSize);
    ASSERT_EQ(builtin.state, document_read_result::status::ok);
    ASSERT_EQ(again.state, document_read_result::status::ok);
    ASSERT_EQ(builtin.content.inputs.size(), 24u);
    // The image has more channels than the document names; those have the
    // new-record values.
    for (const input_element& b : again.content.inputs) {
        // Inputs are matched by num and not by position, since the extra channels shift the
        // positions. Those found in the built-in document are skipped here and compared in the
        // next loop.
        const auto named = std::find_if(builtin.content.inputs.begin(), builtin.content.inputs.end(),
                                        [&](const input_element& e) { return e.num == b.num; });
        if (named != builtin.content.inputs.end()) continue;
        EXPECT_EQ(b.type, 0u);
        EXPECT_EQ(b.period, 0.0f);
        EXPECT_EQ(b.high, 100.0f);
    }
    for (const input_element& a : builtin.content.inputs) {
        const auto found = std::find_if(again.content.inputs.begin(), again.content.inputs.end(),
                                        [&](const input_element& e) { return e.num == a.num; });
        ASSERT_NE(found, again.content.inputs.end()) << *a.num;
        const input_element& b = *found;
        EXPECT_EQ(a.num, b.num);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.period, b.period);
        EXPECT_EQ(a.low, b.low);
        EXPECT_EQ(a.high, b.high);
    }
    ASSERT_EQ(builtin.content.units.size(), 8u);
    ASSERT_EQ(again.content.units.size(), 8u);
    // Units are matched by position: the position selects the object, while num is just its target
    // and may be 65535 for an object without one.
    for (size_t k = 0; k < 8; ++k) {
        const unit_element& a = builtin.content.units[k];
        const unit_element& b = again.content.units[k];
        EXPECT_EQ(a.num, b.num);
        EXPECT_EQ(a.K_obp, b.K_obp);
        EXPECT_EQ(a.K_obm, b.K_obm);
        EXPECT_EQ(a.tau, b.tau);
        EXPECT_EQ(a.order, b.order);
        EXPECT_EQ(a.K_nonlin, b.K_nonlin);
        EXPECT_EQ(a.sensivity, b.sensivity);
        EXPECT_EQ(a.gap, b.gap);
        EXPECT_EQ(a.distortion, b.distortion);
        EXPECT_EQ(a.T, b.T);
    }
    // The built-in document declares itself in double quotes, then a line break.
    const std::string text(reinterpret_cast<const char*>(kBuiltinSettings), kBuiltinSettingsSize);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n", 0), 0u);
}

TEST_F(SettingsDocumentTest, ReadingIsTolerantOfWhatADocumentLacksOrGetsWrong) {
    // cp1251 for "Температура".
    const std::string temperature = "\xD2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xE0";
    using source = settings_load_result::source;
    // The checks are lambdas that read the fixture's settings when they are called, after the
    // case's text has been loaded, and not when the table is built. A damaged document leaves
    // default values in place, not the built-in settings that were loaded before it.
    struct Case {
        const char* name;
        std::string text;
        source from;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"not XML", "this is not a document", source::damaged_file, [&] { ExpectDefaults(); }},
        {"cut short", std::string(reinterpret_cast<const char*>(kBuiltinSettings), 300), source::damaged_file,
         [&] { ExpectDefaults(); }},
        {"another root", "<?xml version=\"1.0\"?><settings><inputs/><objects/></settings>", source::damaged_file,
         [&] { ExpectDefaults(); }},
        {"unknown encoding", Doc("<inputs><Input num=\"3\" type=\"2\"/></inputs>", "x-no-such-code"),
         source::damaged_file, [&] { ExpectDefaults(); }},
        {"empty emulator", Doc(""), source::file, [&] { ExpectDefaults(); }},
        {"missing attributes", Doc("<inputs><Input num=\"257\"/></inputs><objects><Unit/></objects>"), source::file,
         [&] {
             // An input that is present but lacks attributes gets new-record values, so the
             // earlier period of 240 does not survive. For a unit the same holds for its
             // parameters, but a missing num leaves the target as it was.
             EXPECT_EQ(Gen(257).type, 0u);
             EXPECT_EQ(Gen(257).period, 0.0f);
             EXPECT_EQ(Gen(257).low, 0.0f);
             EXPECT_EQ(Gen(257).high, 100.0f);
             EXPECT_EQ(Target(0), 0u);  // kept
             EXPECT_EQ(Obj(0).K_obp(), 1.0);
             EXPECT_EQ(Obj(0).tau(), 0);
             EXPECT_EQ(Obj(0).T(), std::vector<int>{10});
             EXPECT_EQ(Obj(1).tau(), 5000);  // not in the document: kept
         }},
        {"bad numbers",
         Doc("<inputs><Input num=\"3\" type=\"x\" period=\"1.5\" low=\"abc\" high=\"2,5\"/></inputs>"
             "<objects><Unit num=\"zz\" K_obp=\"1,2,3\" tau=\"4000,5\" order=\"two\" sensivity=\"0x10\"/></objects>"),
         source::file,
         [&] {
             // Each bad attribute falls back to its own default and does not spoil its neighbours:
             // the type of x becomes 0, while the period of 1.5 and the high of 2,5 in the same
             // element are used.
             EXPECT_EQ(Gen(3).type, 0u);
             EXPECT_EQ(Gen(3).period, 1.5f);
             EXPECT_EQ(Gen(3).low, 0.0f);
             EXPECT_EQ(Gen(3).high, 2.5f);
             EXPECT_EQ(Target(0), 0u);
             EXPECT_EQ(Obj(0).K_obp(), 1.0);
             EXPECT_EQ(Obj(0).tau(), 0);
             EXPECT_EQ(Obj(0).order(), 1);
             EXPECT_EQ(Obj(0).sensivity(), 2048);
         }},
        {"the same num twice",
         Doc("<inputs><Input num=\"3\" type=\"2\" period=\"10\"/><Input num=\"3\" period=\"20\"/></inputs>"),
         source::file,
         [&] {
             // The later element replaces the whole record. It has no type, so the type goes back
             // to 0 and the 2 from the first element is not kept.
             EXPECT_EQ(Gen(3).type, 0u);
             EXPECT_EQ(Gen(3).period, 20.0f);
             EXPECT_EQ(Target(0), 65535u);  // no objects: none
         }},
        {"nums of no generator",
         Doc("<inputs><Input num=\"1000\" type=\"2\"/><Input num=\"-1\" type=\"2\"/><Input type=\"2\"/>"
             "<Input num=\"99999999999\" type=\"2\"/><Input num=\"4294967299\" type=\"2\"/></inputs>"),
         source::file,
         [&] {
             // The number 4294967299 is 2^32 + 3, so cutting it to 32 bits would wrongly set
             // generator 3. An input without a num must not fall back to number 0 either.
             for (const generator_record& r : settings_.generators()) EXPECT_EQ(r.type, 0u);
         }},
        {"names not looked at, other nodes skipped",
         Doc("<inputs>text<!-- note --><?pi x?><Foo num=\"3\" type=\"2\" period=\"5\"/></inputs>"
             "<objects> text <!-- note --><Bar num=\"1\" order=\"3\"><!-- x -->t<A val=\"100\"/><B val=\"200\"/>"
             "</Bar></objects>"),
         source::file,
         [&] {
             // Where an element stands decides what it is: Foo inside inputs is read as an input,
             // Bar inside objects as a unit, and A and B inside it as time constants. Text,
             // comments and processing instructions do not count as elements, so they do not shift
             // the positions.
             EXPECT_EQ(Gen(3).type, 2u);
             EXPECT_EQ(Gen(3).period, 5.0f);
             EXPECT_EQ(Target(0), 1u);
             EXPECT_EQ(Obj(0).T(), (std::vector<int>{100, 200, 10}));
         }},
        {"orders and time constants, five units",
         Doc("<objects><Unit order=\"3\"><T val=\"100\"/><T val=\"200\"/></Unit>"
             "<Unit order=\"1\"><T val=\"100\"/><T val=\"200\"/><T val=\"300\"/></Unit>"
             "<Unit order=\"2\"><T/><T val=\"50\"/></Unit><Unit/><Unit num=\"65535\"/></objects>"),
         source::file,
         [&] {
             // The order decides how many time constants the object has. Order 3 with two values
             // is filled up with 10, order 1 with three values keeps the first, and a T without
             // val counts as 10 and still takes its place.
             EXPECT_EQ(Obj(0).T(), (std::vector<int>{100, 200, 10}));
             EXPECT_EQ(Obj(1).T(), std::vector<int>{100});
             EXPECT_EQ(Obj(2).T(), (std::vector<int>{10, 50}));
             EXPECT_EQ(Target(4), 65535u);
             // Compare a document with no objects element at all, where the targets are reset to
             // 65535: here the element is present, and the objects after its last unit are left
             // alone.
             EXPECT_EQ(Target(6), 258u);  // objects 5-7 keep what they had
             EXPECT_EQ(Obj(6).tau(), 3000);
             EXPECT_EQ(Obj(6).K_obp(), 0.8);
         }},
        {"values that would poison the plant",
         Doc("<objects><Unit num=\"0\" K_obp=\"inf\" K_obm=\"nan\" tau=\"-5\" order=\"1000000000\" K_nonlin=\"500\" "
             "sensivity=\"0\" gap=\"-3\" distortion=\"1e308\"><T val=\"0\"/></Unit>"
             "<Unit num=\"65536\" K_obp=\"1e400\" K_obm=\"-1e300\" tau=\"99999999999\" gap=\"1000\" distortion=\"-1\">"
             "<T val=\"-20\"/></Unit></objects>"),
         source::file,
         [&] {
             // There are two outcomes. A text that is not a finite number gives the default, as
             // with inf, nan and 1e400, which become 1. A number outside the limits moves to the
             // nearest one, so order 1000000000 becomes 100, sensivity 0 becomes 1 and not the
             // default 2048, and K_obm -1e300 becomes -1000.
             EXPECT_EQ(Obj(0).K_obp(), 1.0);
             EXPECT_EQ(Obj(0).K_obm(), 1.0);
             EXPECT_EQ(Obj(0).tau(), 0);
             EXPECT_EQ(Obj(0).order(), 100);
             // The object has an order of 100 here, so just the first time constant is compared
             // and not the whole list.
             EXPECT_EQ(Obj(0).T()[0], 10);
             EXPECT_EQ(Obj(0).K_nonlin(), 100);
             EXPECT_EQ(Obj(0).sensivity(), 1);
             EXPECT_EQ(Obj(0).gap(), 0);
             EXPECT_EQ(Obj(0).distortion(), 100.0);
             EXPECT_EQ(Target(1), 65535u);  // 65536 is no number of a target: kept
             EXPECT_EQ(Obj(1).K_obp(), 1.0);
             EXPECT_EQ(Obj(1).K_obm(), -1000.0);
             // The number 99999999999 does not fit in 32 bits; tau ends up as the default 0 and
             // not at its upper limit.
             EXPECT_EQ(Obj(1).tau(), 0);
             EXPECT_EQ(Obj(1).gap(), 100);
             EXPECT_EQ(Obj(1).distortion(), 0.0);
             EXPECT_EQ(Obj(1).T()[0], 10);
         }},
        {"windows-1251 texts",
         "<?xml version='1.0'  encoding='windows-1251'  standalone='yes'?>\n<!-- " + temperature +
             " -->\n<emulator><inputs><Input num=\"257\" name=\"" + temperature +
             "\" type=\"2\" period=\"30\" low=\"1\" high=\"2\"/></inputs></emulator>",
         source::file,
         [&] {
             // The declaration here uses single quotes and extra blanks, and the input has an
             // attribute the reader does not know; none of this may keep the values from being
             // read.
             EXPECT_EQ(Gen(257).type, 2u);
             EXPECT_EQ(Gen(257).period, 30.0f);
         }},
        {"UTF-8 document", Doc("<!-- Температура --><inputs><Input num=\"257\" type=\"2\"/></inputs>", "UTF-8"),
         source::file, [&] { EXPECT_EQ(Gen(257).type, 2u); }},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE emulator [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
         "<emulator><inputs><Input num=\"3\" type=\"&x;\" period=\"4\"/></inputs></emulator>",
         source::damaged_file, [&] { ExpectDefaults(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the built-in settings again. Without this, values expected to be
        // kept would depend on the cases before.
        settings_.load_builtin();
        const settings_load_result r = LoadText(c.text);
        EXPECT_EQ(r.from, c.from);
        // A message must be present exactly when the file counts as damaged.
        EXPECT_EQ(r.message.empty(), c.from != source::damaged_file);
        c.check();
    }
}

TEST(SettingsDocumentReasons, AShortRussianPhraseWithTheLineAndColumn) {
    // The column is where the parser stopped, counted from 1. In the unclosed Input, two blanks,
    // 15 characters of the start tag and 9 of the wrong end tag make 26, so the error is at 27. In
    // num=3 the 29 characters before the digit put it at 30.
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "файл пуст или не является документом XML"},
        {"<?xml version=\"1.0\"?>\n<emulator>\n<inputs>\n  <Input num=\"3\"></inputs>\n</emulator>",
         "элемент записан неверно или не закрыт (строка 4, столбец 27)"},
        {"<emulator><inputs><Input num=3/></inputs></emulator>", "атрибут записан неверно (строка 1, столбец 30)"},
        // Windows-1251 letters in a document that says it is UTF-8: no bytes
        // are quoted back.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<emulator>\xD2\xE5\xEC\xEF</emulator>",
         "недопустимый символ или неизвестная кодировка (строка 2, столбец 11)"},
        {"<emulator/>\n\nmore", "после конца документа есть лишний текст (строка 3, столбец 1)"},
        {"<?xml version=\"1.0\"?><settings/>", "в документе нет элемента emulator"},
        {std::string(kMaxSettingsDocumentSize + 1, ' '), "файл слишком велик для файла настроек"},
    };
    for (const Case& c : cases) {
        const document_read_result r = parse_settings_document(c.text.data(), c.text.size());
        EXPECT_EQ(r.state, document_read_result::status::damaged);
        EXPECT_EQ(r.reason, c.reason);
    }
}

TEST_F(SettingsDocumentTest, AbsurdDocumentsEndQuickly) {
    // Entities that expand a billion times, a huge file, a deep nest.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE emulator [<!ENTITY a0 \"lol\">";
    // Each entity holds ten references to the one before, so a10 stands for 10^10 copies of a0,
    // about 30 billion characters, from a document of about a kilobyte.
    for (int k = 1; k <= 10; ++k) {
        laughs += "<!ENTITY a" + std::to_string(k) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&a" + std::to_string(k - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><emulator><inputs><Input num=\"3\" type=\"&a10;\"/></inputs></emulator>";
    std::string nest;
    // The elements are never closed, so the parser meets both a great depth and, at the end, an
    // end tag that does not match.
    for (int k = 0; k < 100000; ++k) nest += "<a>";
    const std::string texts[] = {laughs, std::string(kMaxSettingsDocumentSize + 1, ' '), Doc(nest)};
    for (const std::string& t : texts) {
        const auto start = std::chrono::steady_clock::now();
        LoadText(t);
        // The bound is wide so that a slow machine does not fail the test, yet far below what a
        // full expansion would take. The steady clock is used because it does not jump when the
        // system time is set.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(Gen(3).type, 0u);
    }
}

TEST_F(SettingsDocumentTest, MissingFileGivesTheBuiltInDocumentAndOddPathsAreDamaged) {
    // The target is changed first, so finding 0 again shows that load really put the built-in
    // document in place of the current state.
    settings_.plant().set_target(0, kNoChannel);
    EXPECT_EQ(settings_.load((dir_ / "absent.dat").string()).from, settings_load_result::source::builtin);
    EXPECT_EQ(Target(0), 0u);
    EXPECT_EQ(Gen(257).period, 240.0f);

    // A path that exists but is not a regular file is treated as damaged and gives defaults,
    // unlike an absent file, which gives the built-in document.
    const settings_load_result folder = settings_.load(dir_.string());
    EXPECT_EQ(folder.from, settings_load_result::source::damaged_file);
    EXPECT_NE(folder.message.find(dir_.string()), std::string::npos);
    ExpectDefaults();

    // A pipe nobody writes to would block a plain read.
    const fs::path fifo = dir_ / "fifo.dat";
    // If load ever opened the pipe in the ordinary way, this test would hang and not fail, because
    // such an open waits for a writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(settings_.load(fifo.string()).from, settings_load_result::source::damaged_file);
}

TEST_F(SettingsDocumentTest, ADamagedFileIsNotOverwrittenWithoutConsent) {
    const fs::path p = dir_ / "emul.dat";
    const settings_load_result r = LoadText("<emulator><inputs>");
    ASSERT_EQ(r.from, settings_load_result::source::damaged_file);
    // The load remembers the path of the damaged file, and save compares against it. That memory
    // is what the refusal below rests on.
    EXPECT_EQ(settings_.damaged_file(), p.string());

    std::string message;
    EXPECT_FALSE(settings_.save(p.string(), &message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(ReadFile(p), "<emulator><inputs>");
    // Elsewhere it saves, and with consent it replaces the damaged file.
    EXPECT_TRUE(settings_.save((dir_ / "other.dat").string(), &message));
    // The third argument is the consent. A successful save over the damaged file also clears the
    // remembered path, as the next check shows.
    EXPECT_TRUE(settings_.save(p.string(), &message, true));
    EXPECT_TRUE(settings_.damaged_file().empty());
    EXPECT_EQ(settings_.load(p.string()).from, settings_load_result::source::file);
}

TEST_F(SettingsDocumentTest, AFailedSaveSaysSoAndLeavesTheOldFile) {
    std::string message;
    // A save must not create the folders of its path, and the message has to name the path so that
    // the user can tell which file failed.
    const fs::path missing = dir_ / "no-such-folder" / "emul.dat";
    EXPECT_FALSE(settings_.save(missing.string(), &message));
    EXPECT_NE(message.find(missing.string()), std::string::npos);
    EXPECT_FALSE(fs::exists(missing));

    const fs::path readonly = dir_ / "readonly.dat";
    WriteFile(readonly, "old");
    // Replacing a file by a rename needs write permission for the folder and not for the file, so
    // a read-only file could be lost that way; save has to refuse it and keep the old bytes.
    fs::permissions(readonly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    message.clear();
    EXPECT_FALSE(settings_.save(readonly.string(), &message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(ReadFile(readonly), "old");

    message.clear();
    EXPECT_FALSE(settings_.save(dir_.string(), &message));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(fs::is_directory(dir_));

    // A good save leaves no side file and keeps the file's permissions.
    const fs::path good = dir_ / "good.dat";
    WriteFile(good, "old");
    // Read and write for the owner alone is stricter than what a newly created file usually gets,
    // so the later comparison would notice a replacement that did not take over the permissions.
    fs::permissions(good, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(settings_.save(good.string(), &message)) << message;
    EXPECT_FALSE(fs::exists(dir_ / "good.dat.new"));
    EXPECT_EQ(fs::status(good).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(ReadFile(good), "old");
}

// ---------------------------------------------------------------------------
// A process locale with a decimal comma changes nothing.

class CommaLocaleTest : public SettingsDocumentTest {
protected:
    // The base set-up comes first because the locale may have to be compiled into the folder it
    // creates. A skip in SetUp leaves out the test body, but TearDown still runs and must cope
    // with a locale that was not changed.
    void SetUp() override {
        SettingsDocumentTest::SetUp();
        if (!UseCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma could be made";
    }
    void TearDown() override {
        // The locale belongs to the whole process, so leaving it set would affect the tests that
        // follow. LOCPATH is removed too, since it may point into the folder that the base class
        // deletes next.
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        SettingsDocumentTest::TearDown();
    }

    // The system's Russian locale, or one compiled into the test folder.
    bool UseCommaLocale() {
        const char* names[] = {"ru_RU.UTF-8", "de_DE.UTF-8"};
        for (const char* n : names) {
            // A locale that can be set is not enough; the decimal comma is checked as well, since
            // without it the test would pass without proving anything.
            if (std::setlocale(LC_ALL, n) && IsComma()) return true;
        }
        const fs::path locales = dir_ / "locales";
        fs::create_directories(locales);
        const std::string command = "localedef -i ru_RU -f UTF-8 '" + (locales / "ru_RU.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        // The command's exit status alone does not decide: when it reports a failure but the
        // locale's output exists, the attempt goes on, and the check after setlocale has the last
        // word.
        if (std::system(command.c_str()) != 0 && !fs::exists(locales / "ru_RU.UTF-8")) return false;
        ::setenv("LOCPATH", locales.c_str(), 1);
        return std::setlocale(LC_ALL, "ru_RU.UTF-8") && IsComma();
    }

    static bool IsComma() {
        char buf[16];
        // printf takes its decimal mark from the current locale, so this shows what number code in
        // the C library would produce now.
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        return std::string(buf) == "1,5";
    }
};

// Runs the same number table as the test in the default locale, then a save and load. Code that
// used the locale's own conversions could read or write the decimal mark differently and fail one
// of the two runs.
TEST_F(CommaLocaleTest, NumbersAndDocumentsAreTheSame) {
    CheckNumberText();

    settings_.set_type(CChannelRef(0, 5), 0);
    // 2.75 is exact in binary, so a difference after the reload comes from the text and not from
    // rounding.
    settings_.set_period(CChannelRef(0, 5), 2.75f);
    const fs::path p = dir_ / "comma.dat";
    std::string message;
    ASSERT_TRUE(settings_.save(p.string(), &message)) << message;
    EXPECT_NE(ReadFile(p).find("<Input num=\"5\" type=\"0\" period=\"2,75\""), std::string::npos);
    emulator_settings back;
    back.load(p.string());
    EXPECT_EQ(back.find_generator(CChannelRef(0, 5)).period, 2.75f);
    // These values come from the built-in document by way of the saved file, which shows that
    // doubles as well as the float above survive the trip.
    EXPECT_EQ(back.plant().object(0).K_obp(), 1.1);
    EXPECT_EQ(back.plant().object(0).distortion(), 0.3);
}

}  // namespace
