#pragma once
// The simulated plant: eight plant objects, object i belonging to control
// loop i. Each turns its loop's output (or the position of a simulated valve
// driven by the loop's more and less relays) into a measured value for an
// analog input of the controller, its target.
//
// The host's plant step calls g_emulatorSettings.plant().tick() ten times a
// scan pass (one 10 ms step each, inside the pass and its controller lock).
// Parameter and target changes come from the GUI thread under the controller
// lock.
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "core/channel_ref.h"
#include "host/model/plant_loops.h"
#include "host/model/settings_content.h"

// One plant object: a valve with sensitivity and backlash, a dead time, a
// first-order lag whose gain depends on the direction of change and on the
// operating point, further first-order lags of unit gain. All in double
// precision; one step is 10 ms.
class Unit {
public:
    // Bounds that keep a step finite and its storage small, whatever a
    // document or a dialog asks for. Unit::set brings every value into them.
    static constexpr int max_order = 100;
    static constexpr int min_T = 10;                // ms; below it the lag overshoots or diverges
    static constexpr int max_time_ms = 3'600'000;   // tau and T: one hour
    static constexpr int max_sensivity = 65535;
    static constexpr int max_gap = 100;             // %
    static constexpr int max_K_nonlin = 100;        // %
    static constexpr double max_gain = 1000.0;      // |K_obp|, |K_obm|
    static constexpr double max_distortion = 100.0; // %

    Unit();

    // One 10 ms step with input x (%); returns the output (the last lag).
    double step(double x);

    // Sets the parameters. Out-of-range values are bounded: order 1-100,
    // every T 10 ms to one hour (the list cut or padded with 10 ms to order
    // entries), tau 0 to one hour, sensivity 1-65535, gap 0-100 %, K_nonlin
    // -100 to 100 %, gains to +-1000 and distortion to 0-100 %; a gain or a
    // distortion that is not finite takes its initial value (1 and 0).
    void set(double K_obp, double K_obm, int tau, std::span<const int> T, int order, int K_nonlin,
             int sensivity, int gap, double distortion);

    double K_obp() const { return K_obp_; }
    double K_obm() const { return K_obm_; }
    int tau() const { return tau_; }
    const std::vector<int>& T() const { return T_; }
    int order() const { return static_cast<int>(T_.size()); }
    int K_nonlin() const { return K_nonlin_; }
    int sensivity() const { return sensivity_; }
    int gap() const { return gap_; }
    double distortion() const { return distortion_; }
    double output() const { return stages_.back(); }

    // Inner state, for the tests and the views.
    double gain() const { return gain_; }
    double stage(int j) const { return stages_[static_cast<size_t>(j)]; }
    size_t delay_length() const { return delay_count_; }
    double backlash_position() const { return backlash_; }
    double last_valve_input() const { return last_valve_; }
    double previous_delayed_input() const { return previous_delayed_; }

private:
    double valve(double x);
    // The delay line as a ring of tau / 10 + 1 places, oldest first from
    // delay_head_. set() reserves the places and a step only appends within
    // them, so a step never allocates; the storage grows as the steps fill
    // it rather than being filled up front (an hour's dead time is 360,001
    // places).
    void resize_delay(size_t entries, size_t places);

    double K_obp_ = 1.0;
    double K_obm_ = 1.0;
    int tau_ = 0;
    std::vector<int> T_{10};
    int K_nonlin_ = 0;
    int sensivity_ = 2048;
    int gap_ = 0;
    double distortion_ = 0.0;

    // A copy of a unit keeps the places reserved as well.
    struct reserved_line {
        std::vector<double> values;
        reserved_line() = default;
        reserved_line(const reserved_line& other) { *this = other; }
        reserved_line(reserved_line&&) noexcept = default;
        reserved_line& operator=(const reserved_line& other) {
            values.reserve(other.values.capacity());
            values = other.values;
            return *this;
        }
        reserved_line& operator=(reserved_line&&) noexcept = default;
    };
    reserved_line delay_;  // at most delay_places_ values
    size_t delay_places_ = 1;
    size_t delay_head_ = 0;
    size_t delay_count_ = 0;
    double previous_delayed_ = 0.0;
    std::vector<double> stages_{0.0};
    double backlash_ = 0.0;
    double last_valve_ = 0.0;
    double gain_ = 1.0;
};

class plant_model {
public:
    static constexpr int object_count = 8;
    // The targets are written every 50th step (500 ms).
    static constexpr int write_interval = 50;

    plant_model();

    // One 10 ms step of all eight objects.
    void tick();

    // The input of object i from its loop, %: the loop's output, or for an
    // active step controller the simulated valve position (which also feeds
    // the loop's limit-switch and position channels).
    double input_of(int i);

    // True when the plant writes the channel: the generators skip it.
    bool is_driven(CChannelRef ref) const;

    Unit& object(int i) { return objects_[i]; }
    const Unit& object(int i) const { return objects_[i]; }
    CChannelRef target(int i) const { return targets_[i]; }
    void set_target(int i, CChannelRef ref) { targets_[i] = ref; }
    double position(int i) const { return positions_[i]; }
    int step_counter() const { return step_counter_; }

    // The `objects` part of loading and writing the settings document.
    void read_units(const settings_content& document);
    void write_units(settings_content& document) const;

    // The loops the plant reads (the controller's own by default).
    void set_loops(plant_loops& loops) { loops_ = &loops; }
    // Restarts the noise generator.
    void seed_noise(uint32_t seed) { noise_.seed(seed); }

private:
    void write_target(int i, double out);

    Unit objects_[object_count];
    CChannelRef targets_[object_count];
    double positions_[object_count] = {};
    int step_counter_ = 0;
    plant_loops* loops_;
    std::mt19937 noise_;
};
