#pragma once
// The host's settings object: the signal generators of the input channels
// and the plant model, read from and written to the emulator settings
// document.
//
// The host's two steps inside a scan pass (both already under the
// controller lock that the pass holds):
//   HostStepGenerators():  g_emulatorSettings.step_generators();   once a pass
//   HostStepPlant():       g_emulatorSettings.plant().tick();      ten times a pass
//
// load() runs while the scan thread is stopped; the GUI thread changes
// generator records and plant objects only under the controller lock.
#include <cstdint>
#include <string>
#include <vector>

#include "core/channel_ref.h"
#include "host/model/plant_model.h"
#include "host/model/settings_content.h"
#include "host/model/settings_document.h"
#include "host/model/signal_generators.h"

struct settings_load_result {
    enum class source {
        file,          // the settings file
        builtin,       // no file of that name: the built-in document
        damaged_file,  // the file could not be used: defaults are in force
    };
    source from = source::builtin;
    // For a damaged file: the text to show the user (UTF-8) before the
    // emulation goes on with the defaults.
    std::string message;
};

class emulator_settings {
public:
    emulator_settings();

    // One pass of all generators, at the host's time since the last load.
    void step_generators();
    // The same at t seconds.
    void step_generators_at(float t);

    plant_model& plant() { return plant_; }
    const plant_model& plant() const { return plant_; }

    // Reads the document of that path (the built-in one when there is no such
    // file). A file that cannot be read, is not well-formed or is not a
    // settings document counts as a document without `emulator`: defaults,
    // and a message for the user.
    settings_load_result load(const std::string& path);
    // Reads the built-in document.
    void load_builtin();
    // Writes the document. A file that the last load found damaged is not
    // replaced unless replace_damaged is set (the user has agreed), so it is
    // never lost without a word. False with a message (UTF-8) on failure.
    bool save(const std::string& path, std::string* message = nullptr, bool replace_damaged = false);
    // The damaged file of the last load, or empty.
    const std::string& damaged_file() const { return damaged_file_; }

    // After a settings load: every channel loses its no-value-yet status.
    void clear_no_value_flags();

    // The two halves of loading and saving, on the document's values.
    void read_inputs(const settings_content& document);
    static void read_input(generator_record& record, const input_element& element);
    void write_inputs(settings_content& document) const;

    // The generator list, in channel order.
    const std::vector<generator_record>& generators() const { return generators_; }
    // The first record of the channel; without one a spare record with the
    // new-record values, so that writes to it change nothing in use.
    generator_record& find_generator(CChannelRef ref);
    // Field setters by channel: false when the channel has no generator or
    // the value is not finite.
    bool set_type(CChannelRef ref, uint32_t type);
    bool set_period(CChannelRef ref, float period);
    bool set_low(CChannelRef ref, float low);
    bool set_high(CChannelRef ref, float high);

private:
    void apply(const settings_content& document);
    generator_record* find_record(CChannelRef ref);

    std::vector<generator_record> generators_;
    plant_model plant_;
    generator_record spare_;
    std::string damaged_file_;
    uint64_t epoch_ms_ = 0;
};

extern emulator_settings g_emulatorSettings;
