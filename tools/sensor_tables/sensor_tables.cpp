// Builds the sensor characteristic tables from the reference functions in a
// folder of description files:
//
//   sensor_tables <folder> <output.cpp>
//
// Every table samples its function every 10 degC over its range and is
// written as {n, first, last, signal(first), signal(first + 10), ...} with n
// the index of the last element. A description is one statement a line,
// '#' starts a comment:
//
//   kind thermocouple | resistance | cold_junction | scale | platinum_reference
//   selector N            which table of its kind
//   name TEXT             for messages and the output's comments
//   range FIRST LAST      degC, both multiples of 10
//   decimals D            tabulated values are rounded to D decimals
//   scale ipts68 | its90  an ITS-90 function is moved to IPTS-68 (kind scale)
//   segment LO HI c0 c1 ...   polynomial in t, used up to HI (the last one beyond)
//   peak ABOVE A B C      adds A exp(-1/2 ((t - B) / C)^2) above ABOVE
//   cvd A B C             W = 1 + A t + B t^2 (+ C (t - 100) t^3 below 0 degC)
//   reference_below T     below T: W = r + (1 - r) Wr(t) / Wr(0), joined at T
//   linear A              W = 1 + A t
//   piece LO HI DIV a0 a1 ...  kind scale: t90 - t68 = sum a_i (t90 / DIV)^i
//   above T K TREF        kind scale: beyond T, t90 - t68 = K (T90 / TREF)^2
//   lnwr A0 ... A12       kind platinum_reference: ln Wr as a polynomial
//
// A description that does not hold together stops the build with a message.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kThermocoupleCount = 12;
constexpr int kResistanceCount = 2;

struct Segment {
    double low = 0, high = 0, divisor = 1;
    std::vector<double> c;
};

struct Description {
    std::string file;
    std::string kind, name, scale = "ipts68";
    std::vector<Segment> segments;  // segment or piece statements, in order
    // The numbers of every other statement, by its key.
    std::map<std::string, std::vector<double>> values;

    bool Has(const char* key) const { return values.count(key) != 0; }
    double Value(const char* key, size_t i) const { return values.at(key).at(i); }
    int Int(const char* key, size_t i, int otherwise) const {
        return Has(key) ? static_cast<int>(Value(key, i)) : otherwise;
    }
};

// Statements with numbers: how many each takes (at least that many when
// orMore: the coefficients of a polynomial follow).
struct StatementShape {
    const char* key;
    size_t count;
    bool orMore;
};
constexpr StatementShape kStatements[] = {
    {"selector", 1, false}, {"range", 2, false}, {"decimals", 1, false},        {"segment", 3, true},
    {"piece", 4, true},     {"peak", 4, false},  {"cvd", 3, false},             {"reference_below", 1, false},
    {"linear", 1, false},   {"above", 3, false}, {"lnwr", 13, false},
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "sensor_tables: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

double Poly(const std::vector<double>& c, double x) {
    double s = 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) s = s * x + *it;
    return s;
}

const Segment& SegmentAt(const std::vector<Segment>& segments, double t) {
    for (const Segment& s : segments)
        if (t <= s.high) return s;
    return segments.back();
}

Description Parse(const fs::path& path) {
    Description d;
    d.file = path.filename().string();
    std::ifstream in(path);
    if (!in) Fail(d.file, "cannot be read");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = d.file + ":" + std::to_string(lineNo);
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        std::vector<double> numbers;
        std::string rest;
        if (key == "kind" || key == "name" || key == "scale") {
            std::getline(words >> std::ws, rest);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
            if (rest.empty()) Fail(where, key + " needs a value");
            (key == "kind" ? d.kind : key == "name" ? d.name : d.scale) = rest;
            continue;
        }
        for (std::string w; words >> w;) {
            char* end = nullptr;
            const double v = std::strtod(w.c_str(), &end);
            if (end == w.c_str() || *end != '\0' || !std::isfinite(v)) Fail(where, "not a number: " + w);
            numbers.push_back(v);
        }
        const StatementShape* shape = nullptr;
        for (const StatementShape& st : kStatements)
            if (key == st.key) shape = &st;
        if (!shape) Fail(where, "unknown statement " + key);
        if (numbers.size() < shape->count || (!shape->orMore && numbers.size() != shape->count))
            Fail(where, key + ": wrong number of values");
        if (key == "segment") d.segments.push_back({numbers[0], numbers[1], 1, {numbers.begin() + 2, numbers.end()}});
        else if (key == "piece") d.segments.push_back({numbers[0], numbers[1], numbers[2], {numbers.begin() + 3, numbers.end()}});
        else d.values[key] = numbers;
    }
    if (d.kind.empty()) Fail(d.file, "no kind");
    return d;
}

// Everything the functions of the tables need besides their own data.
struct Scales {
    const Description* scale = nullptr;
    const Description* reference = nullptr;

    double T90MinusT68(double t90) const {
        if (t90 < -200.0) return 0.0;
        for (const Segment& s : scale->segments)
            if (t90 <= s.high) return Poly(s.c, t90 / s.divisor);
        const double kelvin = (t90 + 273.15) / scale->Value("above", 2);
        return scale->Value("above", 1) * kelvin * kelvin;
    }
    double T90FromT68(double t68) const {
        double t90 = t68;
        for (int i = 0; i < 6; ++i) t90 = t68 + T90MinusT68(t90);
        return t90;
    }
    double Wr(double t90) const {
        const double x = (std::log((t90 + 273.15) / 273.16) + 1.5) / 1.5;
        return std::exp(Poly(reference->values.at("lnwr"), x));
    }
};

double Signal(const Description& d, const Scales& scales, double t) {
    if (d.Has("linear")) return 1.0 + d.Value("linear", 0) * t;
    if (d.Has("cvd")) {
        const double a = d.Value("cvd", 0), b = d.Value("cvd", 1), c = d.Value("cvd", 2);
        auto cvd = [&](double x) {
            double w = 1.0 + a * x + b * x * x;
            if (x < 0.0) w += c * (x - 100.0) * x * x * x;
            return w;
        };
        if (d.Has("reference_below") && t < d.Value("reference_below", 0)) {
            const double below = d.Value("reference_below", 0);
            const double w0 = scales.Wr(0.0);
            const double join = scales.Wr(below) / w0;
            const double r = (cvd(below) - join) / (1.0 - join);
            return r + (1.0 - r) * scales.Wr(t) / w0;
        }
        return cvd(t);
    }
    const double x = d.scale == "its90" ? scales.T90FromT68(t) : t;
    double e = Poly(SegmentAt(d.segments, x).c, x);
    if (d.Has("peak") && x > d.Value("peak", 0))
        e += d.Value("peak", 1) * std::exp(-0.5 * std::pow((x - d.Value("peak", 2)) / d.Value("peak", 3), 2));
    return e;
}

std::vector<double> BuildTable(const Description& d, const Scales& scales) {
    const int first = d.Int("range", 0, 0), last = d.Int("range", 1, 0), decimals = d.Int("decimals", 0, -1);
    if (!d.Has("range") || last <= first || first % 10 != 0 || last % 10 != 0)
        Fail(d.file, "the range must run upwards between multiples of 10");
    if (decimals < 0 || decimals > 7) Fail(d.file, "decimals must be 0-7");
    if (d.kind == "thermocouple" && d.segments.empty()) Fail(d.file, "no segment");
    if (d.kind == "thermocouple" && d.scale != "ipts68" && d.scale != "its90") Fail(d.file, "unknown scale " + d.scale);
    if (d.kind == "resistance" && !d.Has("cvd")) Fail(d.file, "no cvd");
    if (d.kind == "cold_junction" && !d.Has("linear")) Fail(d.file, "no linear");
    if (d.scale == "its90" && !scales.scale) Fail(d.file, "needs the scale difference description");
    if (d.Has("reference_below") && !scales.reference) Fail(d.file, "needs the platinum reference description");

    const double unit = std::pow(10.0, decimals);
    const int points = (last - first) / 10 + 1;
    std::vector<double> table = {static_cast<double>(points + 2), static_cast<double>(first),
                                 static_cast<double>(last)};
    for (int i = 0; i < points; ++i) {
        const double v = std::round(Signal(d, scales, first + 10.0 * i) * unit) / unit;
        if (!std::isfinite(v)) Fail(d.file, "the function is not finite over the range");
        table.push_back(v + 0.0);
    }
    for (size_t i = 4; i < table.size(); ++i)
        if (!(static_cast<float>(table[i]) > static_cast<float>(table[i - 1])))
            Fail(d.file, "the signal must rise with the temperature (at " +
                             std::to_string(first + 10 * static_cast<int>(i - 4)) + " degC)");
    return table;
}

std::string FloatLiteral(double v) {
    // The shortest text that reads back as the same float.
    const float f = static_cast<float>(v);
    char text[40];
    for (int digits = 1; digits <= 9; ++digits) {
        if (f == std::trunc(f) && std::fabs(f) < 1e7f) {
            std::snprintf(text, sizeof text, "%.1f", static_cast<double>(f));
            break;
        }
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(text, nullptr) == f) break;
    }
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sensor_tables <folder> <output.cpp>\n");
        return 2;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    if (ec) Fail(argv[1], ec.message());
    std::sort(files.begin(), files.end());

    std::vector<Description> all;
    for (const fs::path& f : files) all.push_back(Parse(f));

    Scales scales;
    for (const Description& d : all) {
        if (d.kind == "scale") scales.scale = &d;
        if (d.kind == "platinum_reference") scales.reference = &d;
    }
    if (scales.scale && (scales.scale->segments.empty() || !scales.scale->Has("above")))
        Fail(scales.scale->file, "needs its pieces and its 'above' line");

    std::map<std::string, int> slotsOfKind = {{"thermocouple", kThermocoupleCount},
                                              {"resistance", kResistanceCount},
                                              {"cold_junction", 1}};
    std::map<std::string, std::vector<const Description*>> byKind;
    for (auto& [kind, count] : slotsOfKind) byKind[kind].assign(count, nullptr);
    for (const Description& d : all) {
        auto it = slotsOfKind.find(d.kind);
        if (it == slotsOfKind.end()) {
            if (d.kind != "scale" && d.kind != "platinum_reference") Fail(d.file, "unknown kind " + d.kind);
            continue;
        }
        const int selector = d.Int("selector", 0, -1);
        if (selector < 0 || selector >= it->second) Fail(d.file, "selector out of range");
        auto& slot = byKind[d.kind][selector];
        if (slot) Fail(d.file, "selector already given by " + slot->file);
        slot = &d;
    }
    for (auto& [kind, slots] : byKind)
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i]) Fail(argv[1], "no " + kind + " table for selector " + std::to_string(i));

    std::ostringstream out;
    out << "// Made by tools/sensor_tables from resources/sensors; not to be edited.\n"
           "#include \"core/sensor_tables.h\"\n\nnamespace {\n\n";
    auto emit = [&](const Description& d, const std::string& symbol) {
        const std::vector<double> table = BuildTable(d, scales);
        out << "// " << d.kind << " " << d.name << ", " << table[1] << " to " << table[2] << " degC (" << d.file
            << ")\nconst float " << symbol << "[] = {";
        for (size_t i = 0; i < table.size(); ++i) out << (i % 8 == 0 ? "\n    " : " ") << FloatLiteral(table[i]) << ",";
        out << "\n};\n\n";
    };
    for (int i = 0; i < kThermocoupleCount; ++i) emit(*byKind["thermocouple"][i], "kThermo" + std::to_string(i));
    for (int i = 0; i < kResistanceCount; ++i) emit(*byKind["resistance"][i], "kResist" + std::to_string(i));
    emit(*byKind["cold_junction"][0], "kColdJunction");
    out << "}  // namespace\n\nconst float* const g_thermocoupleTables[kThermocoupleTableCount] = {";
    for (int i = 0; i < kThermocoupleCount; ++i) out << (i ? ", " : "") << "kThermo" << i;
    out << "};\nconst float* const g_resistanceTables[kResistanceTableCount] = {";
    for (int i = 0; i < kResistanceCount; ++i) out << (i ? ", " : "") << "kResist" << i;
    out << "};\nconst float* const g_coldJunctionTable = kColdJunction;\n";

    // Written whole or not at all, so a failed run leaves no half table.
    const std::string target = argv[2];
    const std::string temp = target + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) Fail(temp, "cannot be written");
    }
    fs::rename(temp, target, ec);
    if (ec) Fail(target, ec.message());
    return 0;
}
