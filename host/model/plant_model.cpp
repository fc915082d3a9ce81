/*
 * Simulates the processes that the control loops act on. On each tick an object takes its loop's
 * output, a valve position integrated from the relays, or the output of the object before it in a
 * cascade. The value passes through valve backlash, dead time and a chain of lags, and at
 * intervals the result is scaled to the target channel's range and written there with noise. The
 * settings document supplies the objects' parameters and targets, and loading it also returns the
 * valves to zero.
 */
#include "host/model/plant_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/input_channels.h"
#include "core/input_objects.h"
#include "host/model/host_channel.h"
#include "host/model/signal_generators.h"

namespace {

int bound(int v, int low, int high) { return std::clamp(v, low, high); }

double bound_gain(double k) {
    // std::clamp would let NaN through, since comparisons with NaN are false. Infinity also
    // becomes 1 here, not the limit.
    if (!std::isfinite(k)) return 1.0;
    return std::clamp(k, -Unit::max_gain, Unit::max_gain);
}

double bound_distortion(double d) {
    if (!std::isfinite(d)) return 0.0;
    return std::clamp(d, 0.0, Unit::max_distortion);
}

}  // namespace

// ---------------------------------------------------------------------------
// Unit

Unit::Unit() { delay_.values.reserve(delay_places_); }

// Copies the ring into new storage with the oldest entry first, so the head returns to 0. With 4
// places, head 3 and 3 entries, the slots are read in the order 3, 0, 1. places must exceed
// entries, because step() adds an entry before it removes one.
void Unit::resize_delay(size_t entries, size_t places) {
    std::vector<double> line;
    line.reserve(places);
    const size_t kept = std::min(entries, delay_count_);
    for (size_t k = 0; k < kept; ++k) line.push_back(delay_.values[(delay_head_ + k) % delay_places_]);
    line.resize(entries, 0.0);
    delay_.values.swap(line);
    delay_places_ = places;
    delay_head_ = 0;
    delay_count_ = entries;
}

void Unit::set(double K_obp, double K_obm, int tau, std::span<const int> T, int order, int K_nonlin,
               int sensivity, int gap, double distortion) {
    K_obp = bound_gain(K_obp);
    K_obm = bound_gain(K_obm);
    tau = bound(tau, 0, max_time_ms);

    // One entry for each 10 ms step: a tau of 50 needs 5 entries, and 6 places with the one being
    // added.
    const size_t length = static_cast<size_t>(tau / 10);
    if (tau < tau_) {
        // Exactly tau / 10 entries: cut at the newest end, or padded there
        // with zeros.
        resize_delay(length, length + 1);
    } else if (delay_places_ != length + 1) {
        // A longer dead time keeps the entries and lets the line fill up. Going from 20 to 50 ms
        // with 2 entries waiting, step() reads the oldest one for three extra steps before the
        // head moves on.
        resize_delay(delay_count_, length + 1);
    }

    // New gains start with the falling one, which holds until step() sees the delayed value move
    // by more than 0.0001.
    if (K_obp != K_obp_ || K_obm != K_obm_) gain_ = K_obm;

    K_obp_ = K_obp;
    K_obm_ = K_obm;
    tau_ = tau;
    K_nonlin_ = bound(K_nonlin, -max_K_nonlin, max_K_nonlin);
    sensivity_ = bound(sensivity, 1, max_sensivity);
    gap_ = bound(gap, 0, max_gap);
    distortion_ = bound_distortion(distortion);
    backlash_ = gap_ / 2.0;

    order = bound(order, 1, max_order);
    T_.assign(static_cast<size_t>(order), 10);
    for (size_t j = 0; j < T_.size() && j < T.size(); ++j) T_[j] = bound(T[j], min_T, max_time_ms);
    stages_.resize(static_cast<size_t>(order), 0.0);
}

// The input is first cut to steps of 100 / sensivity_: with 10 steps, 37 becomes 30. backlash_ is
// then the place inside the gap at the last contact, from 0 to gap_. With gap 4, starting centred
// at 0, an input of 3 gives a = 5, so the far side is met and the output is 1. Going back to 2
// gives a = 3, inside the gap, and the contact point stays; at -1, a is 0 and the near side is
// met, again with output 1.
double Unit::valve(double x) {
    const double q = std::trunc(sensivity_ * x / 100) / (sensivity_ / 100.0);
    const double a = q - last_valve_ + backlash_;
    if (a >= gap_) {
        last_valve_ = q;
        backlash_ = gap_;
        return q - gap_ / 2.0;
    }
    if (a <= 0) {
        last_valve_ = q;
        backlash_ = 0;
        return q + gap_ / 2.0;
    }
    return previous_delayed_;
}

double Unit::step(double x) {
    // A loop output that is not a number must not poison the lags for
    // good: the valve then stays where it is.
    if (!std::isfinite(x)) x = last_valve_;

    const double v = valve(x);

    // Dead time. Until the ring has come round once, its entries lie from 0
    // and the next one goes at the end of the storage.
    const size_t length = static_cast<size_t>(tau_ / 10);
    const size_t at = (delay_head_ + delay_count_) % delay_places_;
    std::vector<double>& line = delay_.values;
    if (at == line.size()) line.push_back(v);
    else line[at] = v;
    // The new entry is counted before the head is read, so with no dead time the step gets back
    // the value it has just put in.
    ++delay_count_;
    const double d = line[delay_head_];
    if (delay_count_ > length) {
        delay_head_ = (delay_head_ + 1) % delay_places_;
        --delay_count_;
    }

    // Lags of unit gain, from the last to the second, each on the previous
    // step's output of the lag before it.
    for (size_t j = T_.size() - 1; j >= 1; --j) {
        stages_[j] = (1 - 10.0 / T_[j]) * stages_[j] + (10.0 / T_[j]) * stages_[j - 1];
    }

    if (std::fabs(d - previous_delayed_) > 0.0001) {
        const double g = d - previous_delayed_ > 0 ? K_obp_ : K_obm_;
        // The nonlinearity turns about 50: with K_nonlin 20 the gain is multiplied by 0.8 at 0, by
        // 1 at 50 and by 1.2 at 100.
        gain_ = g * (1 + (d - 50) / 50 * K_nonlin_ / 100);
    }

    stages_[0] = (1 - 10.0 / T_[0]) * stages_[0] + gain_ * 10 / T_[0] * d;
    // Set last, because valve() and the gain choice above need the value of the step before.
    previous_delayed_ = d;
    return stages_.back();
}

// ---------------------------------------------------------------------------
// plant_model

plant_model::plant_model() : loops_(&controller_loops()), noise_(1u) {
    // No target until the settings are loaded: an object left without one
    // by a short document must not write channel 0.
    for (CChannelRef& t : targets_) t = kNoChannel;
}

void plant_model::tick() {
    for (int i = 0; i < object_count; ++i) {
        const CChannelRef target = targets_[i];
        if (!target.IsValid() || !target.IsAnalog()) continue;

        double input;
        // In a cascade the odd object is fed by the even one before it, which the loop has already
        // stepped in this tick if its own target is usable.
        if ((i & 1) && loops_->has_cascade(i - 1)) input = objects_[i - 1].output();
        else input = input_of(i);

        const double out = objects_[i].step(input);
        if (step_counter_ == 0) write_target(i, out);
    }
    if (++step_counter_ >= write_interval) step_counter_ = 0;
}

void plant_model::write_target(int i, double out) {
    const double distortion = objects_[i].distortion();
    const double r = static_cast<double>(noise_() >> 17);  // 0-32767
    out = out + r / 32768.0 * distortion - distortion / 2;

    const CChannelRef target = targets_[i];
    const InputConfig* config = GetInputConfig(target);
    if (!config) return;
    const double low = config->GetRangeLow();
    const double high = config->GetRangeHigh();
    // A negative gain makes out negative, so the value counts down from the top: on a range of 0
    // to 200, -50 gives 100, as +50 does from the bottom.
    const double base = objects_[i].K_obp() < 0 ? high : low;
    const float value = NarrowToFloat((high - low) * out / 100 + base);

    CAbstractInput* input = GetInputObject(target);
    if (input && input->IsAnalog(target)) StorePlantValue(target, value);
}

double plant_model::input_of(int i) {
    const plant_loops& loops = *loops_;
    const LoopConfig* config = loops.config(i);
    if (!config || !loops.is_active(i) || !loops.is_step_controller(i)) return loops.output_value(i);

    double& position = positions_[i];
    const int k = config->IsTravelTimeX5() ? 5 : 1;
    const int travel = config->GetTravelTime();
    const bool more = loops.relay_energised(i, 0);
    const bool less = loops.relay_energised(i, 1);
    if (travel == 0) {
        // No travel time: the valve is at the end the relay asks for at
        // once, and stays put while both relays are on.
        if (more && !less) position = 100;
        else if (less && !more) position = 0;
    } else {
        // With a travel time of 60 and k = 1, full travel takes 6000 calls, or 60 s at 10 ms a
        // step. Both relays on cancel out.
        if (more) position += 1.0 / travel / k;
        if (less) position -= 1.0 / travel / k;
    }

    // The record counts channels from 1, so 1 is flat index 0; validity is checked before the
    // writes below.
    const CChannelRef upper = CChannelRef::FromFlatIndex(config->GetUpperLimitSwitchChannel() - 1);
    const CChannelRef lower = CChannelRef::FromFlatIndex(config->GetLowerLimitSwitchChannel() - 1);
    float upperValue = 0.0f;
    float lowerValue = 0.0f;
    // Near an end the position is set exactly to it, which absorbs rounding and stops overshoot;
    // the switch drops back to 0 once the valve leaves.
    if (position >= 99.999) {
        position = 100;
        upperValue = 1.0f;
    }
    if (position <= 0.001) {
        position = 0;
        lowerValue = 1.0f;
    }
    if (upper.IsValid()) put_simulated_value(upper, upperValue);
    if (lower.IsValid()) put_simulated_value(lower, lowerValue);

    if (config->GetPositionChannel() != 0) {
        const CChannelRef channel = CChannelRef::FromFlatIndex(config->GetPositionChannel() - 1);
        if (channel.IsValid()) put_simulated_value(channel, static_cast<float>(position));
    }
    return position;
}

bool plant_model::is_driven(CChannelRef ref) const {
    for (const CChannelRef& t : targets_) {
        // Only a target the plant can write counts: the generator of any
        // other channel named as a target goes on feeding it.
        if (t.IsValid() && t.IsAnalog() && t.Equals(ref)) return true;
    }
    // The position and limit switch channels of step controllers count too, since input_of()
    // writes them.
    for (int i = 0; i < object_count; ++i) {
        if (!loops_->is_step_controller(i)) continue;
        const LoopConfig* config = loops_->config(i);
        if (!config) continue;
        const int channels[3] = {config->GetPositionChannel(), config->GetUpperLimitSwitchChannel(),
                                 config->GetLowerLimitSwitchChannel()};
        for (int c : channels) {
            if (c != 0 && CChannelRef::FromFlatIndex(c - 1).Equals(ref)) return true;
        }
    }
    return false;
}

void plant_model::read_units(const settings_content& document) {
    for (double& p : positions_) p = 0;

    if (!document.has_objects) {
        const int T[1] = {10};
        for (int i = 0; i < object_count; ++i) {
            targets_[i] = kNoChannel;
            objects_[i].set(1.0, 1.0, 0, T, 1, 0, 2048, 0, 0.0);
        }
        return;
    }

    // Objects beyond the document's units keep their present parameters and target; surplus units
    // are ignored.
    const size_t count = std::min<size_t>(document.units.size(), object_count);
    for (size_t i = 0; i < count; ++i) {
        const unit_element& u = document.units[i];
        if (u.num) targets_[i] = channel_from_host_number(*u.num);

        const int order = std::clamp(u.order.value_or(1), 1, Unit::max_order);
        std::array<int, Unit::max_order> times;
        const std::span<int> T(times.data(), static_cast<size_t>(order));
        for (size_t j = 0; j < T.size(); ++j) T[j] = j < u.T.size() ? u.T[j].value_or(10) : 10;

        objects_[i].set(u.K_obp.value_or(1.0), u.K_obm.value_or(1.0), u.tau.value_or(0), T, order,
                        u.K_nonlin.value_or(0), u.sensivity.value_or(2048), u.gap.value_or(0),
                        u.distortion.value_or(0.0));
    }
}

void plant_model::write_units(settings_content& document) const {
    document.has_objects = true;
    document.units.clear();
    document.units.reserve(object_count);
    for (int i = 0; i < object_count; ++i) {
        const Unit& o = objects_[i];
        unit_element u;
        // An object without a target is written as 255 x 256 + 255 = 65535, which read_units()
        // turns back into kNoChannel.
        u.num = static_cast<uint16_t>(host_channel_number(targets_[i]) & 0xFFFFu);
        u.K_obp = o.K_obp();
        u.K_obm = o.K_obm();
        u.tau = o.tau();
        u.order = o.order();
        u.K_nonlin = o.K_nonlin();
        u.sensivity = o.sensivity();
        u.gap = o.gap();
        u.distortion = o.distortion();
        u.T.assign(o.T().begin(), o.T().end());
        document.units.push_back(std::move(u));
    }
}
