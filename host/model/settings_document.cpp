/*
 * Reads the emulator settings XML into settings_content, writes it back, and derives one file name
 * from another. Reading goes from the file's bytes through a libxml2 tree to plain values: a
 * damaged document ends with a short phrase for the user, while a missing or malformed number only
 * leaves its optional empty. Writing composes the text directly, puts defaults in place of empty
 * values and moves the finished file into place by a rename. Both directions use
 * locale-independent number routines that write a comma and accept a comma or a point. The
 * windows-1251 converters have to be registered before parsing, which parse_settings_document
 * ensures through init_xml.
 */
#include "host/model/settings_document.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>
#include <vector>

#include "host/model/windows1251.h"

namespace {

// ---------------------------------------------------------------------------
// Number text

// Room for any number's text.
constexpr size_t kNumberText = 64;

// Plain digits while the decimal exponent is from -5 to below the type's
// significant digits (7 or 15), as the locale's number text has them
// ("100000", "0,0001"); an exponent only outside ("1E+20", "1E-06"). Puts
// the text at first, which has room for kNumberText characters, and gives
// its end.
template <typename F>
char* put_fraction(F v, char* first) {
    // NaN, the infinities and both zeros all come out as "0", so the text is readable by
    // parse_fraction, which knows no "nan" or "inf", and no "-0" appears.
    if (!std::isfinite(v) || v == 0) {
        *first = '0';
        return first + 1;
    }
    // F decides the limit, so a float must not be widened to double on its way here: 1e7 is
    // "1E+07" as a float but "10000000" as a double.
    constexpr int kPlainDigits = sizeof(F) == sizeof(float) ? 7 : 15;
    char* const last = first + kNumberText;
    // The scientific form is made first just to learn the decimal exponent. For 0.0001 it is
    // "1e-04", the exponent -4 is in range, and the fixed form "0.0001" then overwrites it in the
    // same buffer. For 1e-6 the exponent is -6 and the scientific text stays. Without a precision,
    // to_chars gives the shortest digits that read back to the same value.
    auto r = std::to_chars(first, last, v, std::chars_format::scientific);
    const char* e = std::find(first, r.ptr, 'e');
    int exponent = 0;
    // from_chars takes a minus sign but not a plus, so a '+' after the 'e' has to be stepped over.
    if (e != r.ptr) std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    if (exponent >= -5 && exponent < kPlainDigits) r = std::to_chars(first, last, v, std::chars_format::fixed);
    // Done last, on whichever form was kept, because to_chars writes a point and a small 'e'
    // regardless of locale.
    for (char* c = first; c != r.ptr; ++c) {
        if (*c == '.') *c = ',';
        else if (*c == 'e') *c = 'E';
    }
    return r.ptr;
}

// The longest long long has 20 characters with its sign, well within kNumberText; the text is not
// zero-terminated.
char* put_integer(long long v, char* first) { return std::to_chars(first, first + kNumberText, v).ptr; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Narrows the view without copying, so the result lives only as long as the text behind s; a text
// of blanks alone becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Longest number text accepted, in characters after trimming; anything longer is refused rather
// than cut.
constexpr size_t kMaxDecimal = 400;

// Checks the form [sign] digits [sep digits] [e [sign] digits] and copies it
// into out with a point as the separator, without a leading '+' and with a
// 0 before a bare fraction. Gives the length copied; 0 when s is not of that
// form.
size_t normalise_decimal(std::string_view s, char (&out)[kMaxDecimal + 1]) {
    // The output can be one character longer than the input, when a 0 is put before a bare
    // fraction; the extra place in out covers that.
    if (s.empty() || s.size() > kMaxDecimal) return 0;
    size_t i = 0;
    size_t n = 0;
    // A leading '+' is dropped here because from_chars would refuse it.
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') out[n++] = '-';
        ++i;
    }
    const size_t whole = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    const size_t whole_digits = i - whole;
    // Without a separator fraction stays equal to i, which makes fraction_digits 0 below.
    size_t fraction = i;
    if (i < s.size() && (s[i] == ',' || s[i] == '.')) {
        fraction = ++i;
        while (i < s.size() && is_digit(s[i])) ++i;
    }
    const size_t fraction_digits = i - fraction;
    // Digits on one side of the separator are enough: ",5" becomes "0.5" and "5," becomes "5", but
    // a lone "," or "-" is refused.
    if (whole_digits == 0 && fraction_digits == 0) return 0;
    if (whole_digits == 0) out[n++] = '0';
    for (size_t k = 0; k < whole_digits; ++k) out[n++] = s[whole + k];
    if (fraction_digits != 0) {
        out[n++] = '.';
        for (size_t k = 0; k < fraction_digits; ++k) out[n++] = s[fraction + k];
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out[n++] = 'e';
        ++i;
        // The exponent's sign is kept, '+' included, since from_chars accepts one in this place.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) out[n++] = s[i++];
        const size_t exponent = i;
        while (i < s.size() && is_digit(s[i])) out[n++] = s[i++];
        // An 'e' has to be followed by at least one digit, so "1e" and "1e+" are refused.
        if (i == exponent) return 0;
    }
    // Anything left over, such as a unit after the number or a second separator, makes the whole
    // text invalid.
    return i == s.size() ? n : 0;
}

// Normalises the text on the stack and lets from_chars do the conversion, so the process locale
// has no influence. A value outside the range of F, such as 1e39 for a float, gives an empty
// result instead of an infinity.
template <typename F>
std::optional<F> parse_fraction(std::string_view text) {
    char s[kMaxDecimal + 1];
    const size_t n = normalise_decimal(trim(text), s);
    if (n == 0) return std::nullopt;
    F v{};
    const auto r = std::from_chars(s, s + n, v);
    if (r.ec != std::errc() || r.ptr != s + n || !std::isfinite(v)) return std::nullopt;
    return v;
}

// ---------------------------------------------------------------------------
// libxml2

// windows-1251 read and written by its table rather than by the system's
// converter, which libxml2 opened anew for every document at more cost than
// the reading of a settings document.

// Converts as libxml2 wants its converters to: *inlen and *outlen become
// what was read and written; -2 at a byte or character the other side has
// not, with the counts up to it; a full output or an unfinished sequence
// ends the call early. one(i, in_end, o, out_end) converts the character at
// i, moving o past what it wrote, and gives the bytes it read: 0 to stop
// early, -1 for a character the other side has not.
template <typename One>
int convert(unsigned char* out, int* outlen, const unsigned char* in, int* inlen, One one) {
    // On entry *inlen and *outlen hold the sizes available; they are read for the bounds in the
    // loop and overwritten only after it.
    unsigned char* o = out;
    const unsigned char* i = in;
    const unsigned char* const in_end = in + *inlen;
    int status = 0;
    while (i < in_end) {
        const int read = one(i, in_end, o, out + *outlen);
        // Both cases leave i on the character that was not converted, so the count in *inlen tells
        // libxml2 where to go on or where the bad character stands.
        if (read <= 0) {
            if (read < 0) status = -2;
            break;
        }
        i += read;
    }
    *outlen = static_cast<int>(o - out);
    *inlen = static_cast<int>(i - in);
    // A call that stops early without an error still returns the count written, which may be 0.
    return status == 0 ? *outlen : status;
}

// Each input byte gives one to three output bytes. A byte from 0x80 up is looked up in
// kWindows1251High, whose entry 0 marks a byte without a character.
int cp1251_to_utf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    return convert(out, outlen, in, inlen, [](const unsigned char* i, const unsigned char* in_end, unsigned char*& o,
                                              unsigned char* out_end) {
        // Most of a document is ASCII: eight bytes of it at a time.
        if (in_end - i >= 8 && out_end - o >= 8) {
            uint64_t eight;
            // memcpy instead of a pointer cast, because i and o need not be aligned for a 64-bit
            // access.
            std::memcpy(&eight, i, 8);
            // The mask tests the top bit of all eight bytes at once; if one is set, the group
            // falls through and a single character is converted the slow way.
            if ((eight & 0x8080808080808080u) == 0) {
                std::memcpy(o, &eight, 8);
                o += 8;
                return 8;
            }
        }
        const unsigned c = *i < 0x80 ? *i : kWindows1251High[*i - 0x80];
        // The input byte 0 is itself the character 0, so only a 0 that came from the table counts
        // as missing.
        if (c == 0 && *i != 0) return -1;
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // Checked before anything is written, so a character is never split between two output
        // buffers.
        if (out_end - o < length) return 0;
        // For example U+0410 needs two bytes: 0xC0 | (0x410 >> 6) is 0xD0 and 0x80 | (0x410 &
        // 0x3F) is 0x90.
        if (length == 1) {
            *o++ = static_cast<unsigned char>(c);
        } else if (length == 2) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        return 1;
    });
}

// The reverse direction: decodes one UTF-8 sequence to a code point, then searches the same table
// for it, so the two converters cannot disagree about a character.
int utf8_to_cp1251(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    return convert(out, outlen, in, inlen, [](const unsigned char* i, const unsigned char* in_end, unsigned char*& o,
                                              unsigned char* out_end) {
        if (o == out_end) return 0;
        const unsigned lead = *i;
        // The lead byte tells how many bytes follow; 0x80 to 0xBF are continuation bytes and
        // cannot start a character, and from 0xF8 up there is no valid lead.
        const int trailing = lead < 0x80 ? 0 : lead < 0xC0 ? -1 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : -1;
        if (trailing < 0) return -1;
        // The sequence runs past the end of this input block: stop before it, so that its bytes
        // can be offered again together with the rest.
        if (in_end - i - 1 < trailing) return 0;
        // The shift leaves the payload bits of the lead: 0x1F with one trailing byte, 0x0F with
        // two, 0x07 with three. The bytes D0 90 give 0x10, then 0x10 << 6 | 0x10 = 0x410.
        unsigned c = trailing == 0 ? lead : lead & (0x3Fu >> trailing);
        for (int k = 1; k <= trailing; ++k) {
            if ((i[k] & 0xC0) != 0x80) return -1;
            c = (c << 6) | (i[k] & 0x3Fu);
        }
        int byte = c < 0x80 ? static_cast<int>(c) : -1;
        // A linear search of the upper half, reached only by characters beyond ASCII; the index
        // plus 0x80 is the windows-1251 byte.
        for (int k = 0; byte < 0 && k < 128; ++k) {
            if (kWindows1251High[k] != 0 && kWindows1251High[k] == c) byte = 0x80 + k;
        }
        if (byte < 0) return -1;
        *o++ = static_cast<unsigned char>(byte);
        return 1 + trailing;
    });
}

// call_once makes the registration happen a single time even when several threads parse their
// first document together. The parser is initialised first, then the handler is added to libxml2's
// process-wide list.
void init_xml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Registered, it is found before the system's converter.
        xmlNewCharEncodingHandler("windows-1251", cp1251_to_utf8, utf8_to_cp1251);
    });
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

bool is_named(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(name));
}

// Looks at direct children only and gives the first match; later elements of the same name are
// ignored. Null when there is none.
const xmlNode* first_child_named(const xmlNode* parent, const char* name) {
    for (const xmlNode* c = parent->children; c; c = c->next) {
        if (is_named(c, name)) return c;
    }
    return nullptr;
}

// Strings that libxml2 hands out have to go back through xmlFree, not delete or free.
struct xml_free {
    void operator()(xmlChar* p) const { xmlFree(p); }
};
using xml_string = std::unique_ptr<xmlChar, xml_free>;

// An attribute's text; empty when the attribute is missing. Read in place
// where the parser left it as one piece of text, as it nearly always does;
// otherwise (entity references, a default from the document's DTD) as the
// tree puts it together, kept in held.
std::optional<std::string_view> attribute(const xmlNode* n, const char* name, xml_string& held) {
    // The view returned points into the tree or into held, so it must not outlive either.
    // Attributes with a namespace prefix are skipped, and the first letter is compared first to
    // avoid most of the string comparisons.
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (a->ns || a->name[0] != name[0] || !xmlStrEqual(a->name, X(name))) continue;
        const xmlNode* text = a->children;
        if (text && !text->next && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE) &&
            text->content) {
            return std::string_view(reinterpret_cast<const char*>(text->content));
        }
        break;
    }
    // Also reached by an attribute with an empty value, which has no text node: it comes back as
    // an empty string, not as missing, and the number parsers then refuse it.
    held.reset(xmlGetNoNsProp(n, X(name)));
    if (!held) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(held.get()));
}

template <typename T>
std::optional<T> integer_attribute(const xmlNode* n, const char* name) {
    xml_string held;
    const auto text = attribute(n, name, held);
    if (!text) return std::nullopt;
    // The limits of T are applied to the long long value, so the cast below cannot wrap: 65536
    // read as uint16_t gives empty, not 0.
    const auto v = parse_integer(*text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (!v) return std::nullopt;
    return static_cast<T>(*v);
}

std::optional<float> single_attribute(const xmlNode* n, const char* name) {
    xml_string held;
    const auto text = attribute(n, name, held);
    return text ? parse_single(*text) : std::nullopt;
}

std::optional<double> double_attribute(const xmlNode* n, const char* name) {
    xml_string held;
    const auto text = attribute(n, name, held);
    return text ? parse_double(*text) : std::nullopt;
}

// Takes the values as they stand, without bounds or defaults; an element with nothing usable still
// yields an entry with every field empty, which keeps the document order.
input_element read_input_element(const xmlNode* n) {
    input_element e;
    e.num = integer_attribute<uint32_t>(n, "num");
    e.type = integer_attribute<uint32_t>(n, "type");
    e.period = single_attribute(n, "period");
    e.low = single_attribute(n, "low");
    e.high = single_attribute(n, "high");
    return e;
}

// The order attribute and the number of children are read independently and may differ; Unit::set
// cuts or pads the list to the order.
unit_element read_unit_element(const xmlNode* n) {
    unit_element u;
    u.num = integer_attribute<uint16_t>(n, "num");
    u.K_obp = double_attribute(n, "K_obp");
    u.K_obm = double_attribute(n, "K_obm");
    u.tau = integer_attribute<int>(n, "tau");
    u.order = integer_attribute<int>(n, "order");
    u.K_nonlin = integer_attribute<int>(n, "K_nonlin");
    u.sensivity = integer_attribute<int>(n, "sensivity");
    u.gap = integer_attribute<int>(n, "gap");
    u.distortion = double_attribute(n, "distortion");
    // No unit has more time constants than this; further children are
    // never used.
    constexpr size_t kMaxT = 100;
    // The count is capped before reserving, so a document with a huge number of children does not
    // claim storage for them. The cast is there because older libxml2 declares the parameter
    // non-const; the call only counts.
    u.T.reserve(std::min<size_t>(kMaxT, xmlChildElementCount(const_cast<xmlNode*>(n))));
    for (const xmlNode* c = n->children; c && u.T.size() < kMaxT; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // Every element child counts, whatever its name. One without a valid val adds an empty
        // entry, so the constants after it keep their places.
        u.T.push_back(integer_attribute<int>(c, "val"));
    }
    return u;
}

struct doc_deleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
// Frees the context only; the document it built is a separate object, owned by doc_ptr.
struct ctxt_deleter {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
using doc_ptr = std::unique_ptr<xmlDoc, doc_deleter>;

// What the system said, as a short phrase for the user.
std::string os_error(int error) {
    // Takes errno values; codes without a phrase of their own keep their number in the text, so
    // the cause can still be looked up.
    switch (error) {
    case ENOENT: return "файл не найден";
    case EACCES:
    case EPERM: return "нет прав на доступ к файлу";
    case EISDIR: return "это папка, а не файл";
    case ENOTDIR: return "часть пути не является папкой";
    case ENOSPC:
    case EDQUOT: return "на диске нет места";
    case EROFS: return "диск доступен только для чтения";
    case ENAMETOOLONG: return "слишком длинное имя файла";
    case ENOMEM: return "не хватает памяти";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case EIO: return "ошибка чтения или записи";
    default: return "ошибка системы (код " + std::to_string(error) + ")";
    }
}

// The first error the parser met: what follows it is only its echo (a tag
// left open at line 4 is also a document that ends too soon at line 5).
struct first_error {
    // Tells a recorded error from the initial values; once true, note_first_error leaves the
    // record alone.
    bool seen = false;
    int code = XML_ERR_OK;
    int line = 0;
    int column = 0;
};

// The error callback of the parser, which passes its own context; the record is found through
// _private, where parse_settings_document put it. Warnings have a lower level and are passed over,
// so one does not take the place of the real error. For parser errors int2 holds the column.
void note_first_error(void* context, xmlErrorPtr e) {
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    auto* first = ctxt ? static_cast<first_error*>(ctxt->_private) : nullptr;
    if (!first || !e || first->seen || e->level < XML_ERR_ERROR) return;
    *first = {true, e->code, e->line, e->int2};
}

// Why the parser gave up, as a short phrase with the line and the column;
// the parser's own English text and the bytes it quotes are not shown.
std::string parse_error_text(const first_error& e) {
    std::string phrase = "документ XML составлен неверно";
    // When the parser failed without reporting anything, XML_ERR_OK falls to the default branch
    // and the general phrase stays.
    switch (e.seen ? e.code : XML_ERR_OK) {
    case XML_ERR_DOCUMENT_START:
    case XML_ERR_DOCUMENT_EMPTY: phrase = "файл пуст или не является документом XML"; break;
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_EXTRA_CONTENT: phrase = "после конца документа есть лишний текст"; break;
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
    case XML_ERR_CHARREF_AT_EOF:
    case XML_ERR_CHARREF_IN_PROLOG:
    case XML_ERR_CHARREF_IN_EPILOG:
    case XML_ERR_CHARREF_IN_DTD:
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
    case XML_ERR_UNSUPPORTED_ENCODING: phrase = "недопустимый символ или неизвестная кодировка"; break;
    case XML_ERR_LT_REQUIRED:
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_NOT_WELL_BALANCED: phrase = "элемент записан неверно или не закрыт"; break;
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
    case XML_ERR_EQUAL_REQUIRED:
    case XML_ERR_SPACE_REQUIRED: phrase = "атрибут записан неверно"; break;
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
    case XML_ERR_ENTITY_IS_EXTERNAL:
    case XML_ERR_ENTITY_IS_PARAMETER:
    case XML_ERR_ENTITY_NOT_STARTED:
    case XML_ERR_ENTITY_NOT_FINISHED:
    case XML_ERR_ENTITY_LOOP:
    case XML_ERR_ENTITY_BOUNDARY:
    case XML_ERR_ENTITY_CHAR_ERROR:
    case XML_ERR_ENTITY_PE_INTERNAL:
    case XML_ERR_EXT_ENTITY_STANDALONE:
    case XML_ERR_ENTITY_PROCESSING: phrase = "ссылка на сущность, которую нельзя прочитать"; break;
    case XML_ERR_COMMENT_NOT_FINISHED:
    case XML_ERR_HYPHEN_IN_COMMENT: phrase = "комментарий записан неверно"; break;
    case XML_ERR_PI_NOT_STARTED:
    case XML_ERR_PI_NOT_FINISHED:
    case XML_ERR_XMLDECL_NOT_STARTED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_VERSION_MISSING:
    case XML_ERR_VERSION_MISMATCH:
    case XML_ERR_RESERVED_XML_NAME: phrase = "объявление XML записано неверно"; break;
    case XML_ERR_NO_MEMORY: phrase = "не хватает памяти"; break;
    default: break;
    }
    // An empty file has no place to point at.
    if (e.seen && e.line > 0 && e.code != XML_ERR_DOCUMENT_EMPTY) {
        phrase += " (строка " + std::to_string(e.line);
        if (e.column > 0) phrase += ", столбец " + std::to_string(e.column);
        phrase += ")";
    }
    return phrase;
}

// One attribute as ` name="value"`, appended at once. The writer's values
// are numbers only, so no text needs escaping and every byte is the same in
// windows-1251 as in ASCII.
template <size_t N, typename T>
void put_attribute(std::string& out, const char (&name)[N], T value) {
    // Exactly enough: N counts the name's terminator, so N + 3 covers the name, the space, the
    // equals sign and two quotes. For "num" N is 4 and those are 3 + 4 = 7 characters.
    char buf[N + 3 + kNumberText];
    char* p = buf;
    *p++ = ' ';
    std::memcpy(p, name, N - 1);
    p += N - 1;
    *p++ = '=';
    *p++ = '"';
    // Chosen by the type of value, so float and double each reach put_fraction with their own
    // digit limit, and every integer type used here fits long long.
    if constexpr (std::is_integral_v<T>) p = put_integer(value, p);
    else p = put_fraction(value, p);
    *p++ = '"';
    out.append(buf, p);
}

}  // namespace

// The shortest text that parse_single reads back to the same float; NaN and the infinities become
// "0".
std::string format_single(float v) {
    char buf[kNumberText];
    return std::string(buf, put_fraction(v, buf));
}

std::string format_double(double v) {
    char buf[kNumberText];
    return std::string(buf, put_fraction(v, buf));
}

std::string format_integer(long long v) {
    char buf[kNumberText];
    return std::string(buf, put_integer(v, buf));
}

std::optional<float> parse_single(std::string_view text) { return parse_fraction<float>(text); }
std::optional<double> parse_double(std::string_view text) { return parse_fraction<double>(text); }

// Accepts blanks around the number and one sign, and nothing else: "12a" and "1,0" give empty. The
// bounds low and high are both included.
std::optional<long long> parse_integer(std::string_view text, long long low, long long high) {
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Having removed the '+', from_chars would accept the minus that follows, and "+-5" would
        // pass as -5.
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Covers a number too large for long long as well as text left over after the digits.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    if (v < low || v > high) return std::nullopt;
    return v;
}

document_read_result parse_settings_document(const void* bytes, std::size_t size) {
    init_xml();
    document_read_result result;
    // Set at the start so that each early return below reports damage; only the last step changes
    // it to ok.
    result.state = document_read_result::status::damaged;
    // Has to come before the parser call, where size is narrowed to int.
    if (size > kMaxSettingsDocumentSize) {
        result.reason = "файл слишком велик для файла настроек";
        return result;
    }

    std::unique_ptr<xmlParserCtxt, ctxt_deleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        result.reason = os_error(ENOMEM);
        return result;
    }
    // Must outlive the parse, since the context keeps a bare pointer to it. Both the pointer and
    // the callback are set before reading starts, or the first error would be lost.
    first_error first;
    ctxt->_private = &first;
    if (ctxt->sax) ctxt->sax->serror = note_first_error;
    // No network, no external entities or DTDs, nothing printed.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    doc_ptr doc(xmlCtxtReadMemory(ctxt.get(), static_cast<const char*>(bytes), static_cast<int>(size),
                                  nullptr, nullptr, options));
    if (!doc || !ctxt->wellFormed) {
        result.reason = parse_error_text(first);
        return result;
    }

    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !is_named(root, "emulator")) {
        result.reason = "в документе нет элемента emulator";
        return result;
    }

    settings_content& c = result.content;
    c.has_emulator = true;
    // A document without inputs or objects is still valid: the flag stays false and the list
    // empty, and the caller can tell this from an element that is present but has no children.
    if (const xmlNode* inputs = first_child_named(root, "inputs")) {
        c.has_inputs = true;
        c.inputs.reserve(xmlChildElementCount(const_cast<xmlNode*>(inputs)));
        for (const xmlNode* n = inputs->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) c.inputs.push_back(read_input_element(n));
        }
    }
    if (const xmlNode* objects = first_child_named(root, "objects")) {
        c.has_objects = true;
        c.units.reserve(8);
        // Stops at eight units, one for each plant object; text and comments between the elements
        // do not count.
        for (const xmlNode* n = objects->children; n && c.units.size() < 8; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) c.units.push_back(read_unit_element(n));
        }
    }
    result.state = document_read_result::status::ok;
    return result;
}

document_read_result read_settings_file(const std::string& path) {
    document_read_result result;
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    // Tested before ec, because status() may also set ec for a file that does not exist, and an
    // absent file is to be reported as missing, not damaged.
    if (st.type() == std::filesystem::file_type::not_found) {
        result.state = document_read_result::status::missing;
        return result;
    }
    result.state = document_read_result::status::damaged;
    if (ec) {
        result.reason = os_error(ec.value());
        return result;
    }
    // A pipe or a device could block the reader or never end.
    if (st.type() == std::filesystem::file_type::directory) {
        result.reason = os_error(EISDIR);
        return result;
    }
    if (st.type() != std::filesystem::file_type::regular) {
        result.reason = "это не обычный файл";
        return result;
    }

    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        result.reason = os_error(errno);
        return result;
    }
    std::vector<char> bytes;
    char chunk[16384];
    bool too_large = false;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, f);
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Checked after every chunk, so memory stays within the limit plus one chunk even if the
        // file grows while it is being read.
        if (bytes.size() > kMaxSettingsDocumentSize) {
            too_large = true;
            break;
        }
        // A short read means the end or an error, told apart by ferror below. A file of exactly
        // 16384 bytes takes a second read that returns 0.
        if (n < sizeof chunk) break;
    }
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(f);
    if (too_large) {
        result.reason = "файл слишком велик для файла настроек";
        return result;
    }
    if (failed) {
        result.reason = os_error(error ? error : EIO);
        return result;
    }
    return parse_settings_document(bytes.data(), bytes.size());
}

// The text a DOM of these elements is saved as: the declaration on a line of
// its own, no blanks between the elements, an element without children
// closed in its start tag, a line break at the end.
std::string write_settings_document(const settings_content& content) {
    std::string out;
    // An estimate to avoid repeated growth; a longer document merely reallocates.
    out.reserve(128 + 96 * content.inputs.size() + 256 * content.units.size());
    out += "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n<emulator>";
    // The has_ flags are not consulted: both containers are always written, an empty one as a
    // single closed tag. The same test decides about the end tag below.
    out += content.inputs.empty() ? "<inputs/>" : "<inputs>";
    for (const input_element& e : content.inputs) {
        out += "<Input";
        put_attribute(out, "num", e.num.value_or(0));
        put_attribute(out, "type", e.type.value_or(0));
        put_attribute(out, "period", e.period.value_or(0.0f));
        put_attribute(out, "low", e.low.value_or(0.0f));
        put_attribute(out, "high", e.high.value_or(100.0f));
        out += "/>";
    }
    if (!content.inputs.empty()) out += "</inputs>";
    out += content.units.empty() ? "<objects/>" : "<objects>";
    for (const unit_element& u : content.units) {
        out += "<Unit";
        // Empty values get defaults here; those for the gains, tau, order, K_nonlin, sensivity,
        // gap, distortion and T equal the initial values of a Unit, so such a document reads back
        // as a freshly made unit.
        put_attribute(out, "num", u.num.value_or(65535));
        put_attribute(out, "K_obp", u.K_obp.value_or(1.0));
        put_attribute(out, "K_obm", u.K_obm.value_or(1.0));
        put_attribute(out, "tau", u.tau.value_or(0));
        put_attribute(out, "order", u.order.value_or(1));
        put_attribute(out, "K_nonlin", u.K_nonlin.value_or(0));
        put_attribute(out, "sensivity", u.sensivity.value_or(2048));
        put_attribute(out, "gap", u.gap.value_or(0));
        put_attribute(out, "distortion", u.distortion.value_or(0.0));
        if (u.T.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const std::optional<int>& t : u.T) {
            out += "<T";
            put_attribute(out, "val", t.value_or(10));
            out += "/>";
        }
        out += "</Unit>";
    }
    if (!content.units.empty()) out += "</objects>";
    out += "</emulator>\n";
    return out;
}

bool write_settings_file(const std::string& path, const settings_content& content, std::string* reason) {
    namespace fs = std::filesystem;
    // Lets every failure leave in one statement; reason may be null when the caller does not want
    // the text.
    const auto fail = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };

    const std::string bytes = write_settings_document(content);

    // Each name made once: a path is taken apart anew whenever one is made.
    const fs::path file(path);
    // Beside the target, hence normally on the same file system, where a rename can replace the
    // file in one step. Until then the old file is untouched, and a failed write costs only the
    // temporary one.
    const fs::path temp(path + ".new");
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    // A failed query counts as no file; if the place is really unusable, opening the temporary
    // file or the rename reports it.
    const bool exists = !ec && fs::exists(st);
    if (exists) {
        if (!fs::is_regular_file(st)) return fail(os_error(EISDIR));
        // Needed because a rename asks for rights on the folder, not on the file it replaces:
        // without this test a file marked read-only would be overwritten.
        const fs::perms write_bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if ((st.permissions() & write_bits) == fs::perms::none) return fail(os_error(EACCES));
    }

    errno = 0;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail(os_error(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int error = errno;
    // fwrite may only fill the buffer, so a full disk can show up first in the flush or the close;
    // all three results count. The error kept is that of the first step to fail, and the file is
    // closed in every case.
    const bool flushed = std::fflush(f) == 0;
    if (written && !flushed) error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && flushed && !closed) error = errno;
    if (!written || !flushed || !closed) {
        // The error was copied from errno beforehand, so the removal cannot disturb what is
        // reported.
        fs::remove(temp, ec);
        return fail(os_error(error ? error : EIO));
    }
    // The new file was created with default permissions; it takes over the old ones before it gets
    // the final name. A failure here is not fatal, and the rename sets ec afresh.
    if (exists) fs::permissions(temp, st.permissions(), ec);
    fs::rename(temp, file, ec);
    if (ec) {
        // A separate code, so that cleaning up does not overwrite the rename's error in ec.
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail(os_error(ec.value()));
    }
    return true;
}

// Writes letters over the last "EEPR" of the file name, in any case, leaving the folder part
// alone. With "dir/xEEPR1.bin" and "EMUL", start is 4, at is 1, and the result is
// "dir/xEMUL1.bin".
std::string derive_file_name(std::string_view image_name, std::string_view letters) {
    std::string out(image_name);
    const size_t slash = out.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;

    std::string upper = out.substr(start);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Without a match the letters go over the start of the name: "abc.bin" with "EMUL" gives
    // "EMULbin". This is also why the search can begin at 1, a match at 0 being the same place.
    size_t at = 0;
    for (size_t from = 1; from < upper.size();) {
        const size_t found = upper.find("EEPR", from);
        if (found == std::string::npos) break;
        at = found;
        // One further, not four, so that every position is tried and the last match wins.
        from = found + 1;
    }

    const size_t pos = start + at;
    for (size_t k = 0; k < letters.size(); ++k) {
        // Letters that reach past the end of the name are appended, so none is lost.
        if (pos + k < out.size()) out[pos + k] = letters[k];
        else out += letters[k];
    }
    // The result must differ from image_name, or the two files would be one: "EMUL.bin" with
    // "EMUL" comes out unchanged above and becomes "EMUL.bin.EMUL".
    if (out == image_name) {
        out += '.';
        out += letters;
    }
    return out;
}
