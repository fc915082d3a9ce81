/*
 * Holds the signal generators and the plant, and moves their settings to and from the settings
 * document. A load parses the file, or the built-in document when there is none, and apply() hands
 * the content to the generator list and the plant and restarts the time base. Each generator step
 * then computes values from the records and writes them to the channels. A save goes the other
 * way, from the live records into a fresh document. The name of a damaged file is kept between
 * load and save to block an unagreed overwrite.
 */
#include "host/model/emulator_settings.h"

#include <algorithm>
#include <cmath>

#include "core/input_channels.h"
#include "core/input_objects.h"
#include "core/state_reset.h"
#include "host/model/builtin_settings.h"
#include "host/model/host_channel.h"
#include "host/model/settings_document.h"
#include "platform/clock.h"

emulator_settings g_emulatorSettings;

namespace {
const StateReset kStateReset([] { Renew(g_emulatorSettings); });

// Every channel of groups 0-16 at most.
constexpr size_t kMaxGenerators = 340;

}  // namespace

emulator_settings::emulator_settings() { generators_.reserve(kMaxGenerators); }

// ---------------------------------------------------------------------------
// Generators

void emulator_settings::step_generators() {
    // Seconds since the last settings load: the host's uptime would lose the
    // single float's resolution after a few days.
    const uint64_t ms = platform::TickCount64() - epoch_ms_;
    step_generators_at(static_cast<float>(ms) / 1000.0f);
}

void emulator_settings::step_generators_at(float t) {
    for (const generator_record& r : generators_) {
        const CAbstractInput* object = GetInputObject(r.channel);
        // A channel the plant drives is passed over, so that the two sources do not overwrite each
        // other.
        if (!object || object->IsOff() || plant_.is_driven(r.channel)) continue;
        const bool two_state = object->IsDiscrete(r.channel) || object->IsStatusSignal(r.channel);
        if (const auto v = generator_value(r, two_state, t)) put_simulated_value(r.channel, *v);
    }
}

void emulator_settings::clear_no_value_flags() {
    for (CChannelRef ref(0, 0); ref.IsValid(); ref.Next()) {
        if (CAbstractInput* object = GetInputObject(ref)) object->ClearStatusBits(kStatusNoValue);
    }
}

generator_record* emulator_settings::find_record(CChannelRef ref) {
    for (generator_record& r : generators_) {
        if (r.channel.Equals(ref)) return &r;
    }
    return nullptr;
}

generator_record& emulator_settings::find_generator(CChannelRef ref) {
    if (generator_record* r = find_record(ref)) return *r;
    // Fresh at every miss, so that what one caller wrote into it is not
    // what the next one reads.
    spare_ = generator_record{};
    return spare_;
}

bool emulator_settings::set_type(CChannelRef ref, uint32_t type) {
    generator_record* r = find_record(ref);
    if (!r) return false;
    r->type = type;
    return true;
}

// NaN and infinity are refused before the write, so the record keeps its old period; the two
// limits below follow the same rule.
bool emulator_settings::set_period(CChannelRef ref, float period) {
    generator_record* r = find_record(ref);
    if (!r || !std::isfinite(period)) return false;
    r->period = period;
    return true;
}

bool emulator_settings::set_low(CChannelRef ref, float low) {
    generator_record* r = find_record(ref);
    if (!r || !std::isfinite(low)) return false;
    r->low = low;
    return true;
}

bool emulator_settings::set_high(CChannelRef ref, float high) {
    generator_record* r = find_record(ref);
    if (!r || !std::isfinite(high)) return false;
    r->high = high;
    return true;
}

// ---------------------------------------------------------------------------
// Reading and writing

void emulator_settings::read_input(generator_record& record, const input_element& e) {
    // An absent field gets a fixed default, not the record's earlier value: an element with only a
    // type yields period 0 and the limits 0 and 100.
    record.type = e.type.value_or(0);
    record.period = e.period.value_or(0.0f);
    record.low = e.low.value_or(0.0f);
    record.high = e.high.value_or(100.0f);
}

// The channels come from the controller's current configuration and the document only fills in
// their values, so the configuration image must be loaded first. A channel the document leaves out
// keeps the new-record values.
void emulator_settings::read_inputs(const settings_content& document) {
    std::vector<generator_record> list;
    list.reserve(kMaxGenerators);
    for (CChannelRef ref(0, 0); ref.IsValid(); ref.Next()) {
        const CAbstractInput* object = GetInputObject(ref);
        if (!object || object->GetTypeCode() == kTypeNone) continue;
        // An external channel gets a record only while it is switched on, a calculated one never;
        // other channels get one even when off, and step_generators_at() passes over them.
        if (ref.IsExternal()) {
            if (object->IsOff()) continue;
        } else if (ref.IsCalculated()) {
            continue;
        }
        generator_record r;
        r.channel = ref;
        list.push_back(r);
    }

    if (document.has_inputs) {
        // The list is in channel order, which is the order of the numbers.
        const auto less = [](const generator_record& r, uint32_t num) { return host_channel_number(r.channel) < num; };
        for (const input_element& e : document.inputs) {
            if (!e.num) continue;
            // The search stops at the first number not below the wanted one, so the equality test
            // after it is needed: if 517 (group 2, number 5) is not in the list, the search ends
            // at the next channel, whose record must not change.
            const auto it = std::lower_bound(list.begin(), list.end(), *e.num, less);
            // Document order: the last element of a channel wins.
            if (it != list.end() && host_channel_number(it->channel) == *e.num) read_input(*it, e);
        }
    }
    generators_.swap(list);
}

void emulator_settings::write_inputs(settings_content& document) const {
    document.has_inputs = true;
    document.inputs.clear();
    document.inputs.reserve(generators_.size());
    for (const generator_record& r : generators_) {
        input_element e;
        e.num = host_channel_number(r.channel);
        e.type = r.type;
        e.period = r.period;
        e.low = r.low;
        e.high = r.high;
        document.inputs.push_back(e);
    }
}

void emulator_settings::apply(const settings_content& document) {
    read_inputs(document);
    plant_.read_units(document);
    // Generator time starts again from zero with each load.
    epoch_ms_ = platform::TickCount64();
}

void emulator_settings::load_builtin() {
    const document_read_result builtin = parse_settings_document(kBuiltinSettings, kBuiltinSettingsSize);
    apply(builtin.content);
}

settings_load_result emulator_settings::load(const std::string& path) {
    settings_load_result result;
    const document_read_result read = read_settings_file(path);
    // Forgotten at each load, so a file that now reads well, or is gone, can be saved without
    // consent.
    damaged_file_.clear();
    switch (read.state) {
    case document_read_result::status::missing:
        result.from = settings_load_result::source::builtin;
        load_builtin();
        return result;
    case document_read_result::status::ok:
        result.from = settings_load_result::source::file;
        break;
    case document_read_result::status::damaged:
        result.from = settings_load_result::source::damaged_file;
        result.message = "Файл настроек эмулятора \"" + path + "\" не прочитан: " + read.reason +
                         ". Действуют настройки по умолчанию; файл не будет перезаписан без "
                         "вашего согласия.";
        damaged_file_ = path;
        break;
    }
    apply(read.content);
    return result;
}

bool emulator_settings::save(const std::string& path, std::string* message, bool replace_damaged) {
    // The refusal is tied to the path, so saving under another name goes through; it comes before
    // the file is touched.
    if (!damaged_file_.empty() && path == damaged_file_ && !replace_damaged) {
        if (message) {
            *message = "Файл \"" + path + "\" не был прочитан как файл настроек эмулятора; "
                       "сохранение заменит его содержимое.";
        }
        return false;
    }
    settings_content document;
    document.has_emulator = true;
    write_inputs(document);
    plant_.write_units(document);
    std::string reason;
    if (!write_settings_file(path, document, &reason)) {
        if (message) *message = "Файл настроек эмулятора \"" + path + "\" не записан: " + reason + ".";
        return false;
    }
    // The damaged content has been replaced, so later saves need no consent; after a failed write
    // the mark stays.
    if (path == damaged_file_) damaged_file_.clear();
    return true;
}
