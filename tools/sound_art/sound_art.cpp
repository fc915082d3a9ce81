// Writes the sounder's two wave sounds, 16-bit mono PCM at 44.1 kHz, each a
// loop that joins without a click:
//   wave211.wav  levels 2 and 3: a 2 kHz beep of 0.3 s, then 0.3 s of silence
//   wave212.wav  level 4: a warble of 1.6 and 2.4 kHz, 0.1 s each, twice
// Every tone segment holds a whole number of cycles, so the phase at the end
// of a loop is the phase at its start.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 0.45 * 32767.0;

struct Segment {
    double frequency;  // 0: silence
    double seconds;
    bool fade;         // a short rise and fall, for a tone between silences
};

std::vector<int16_t> Synthesise(const std::vector<Segment>& segments) {
    std::vector<int16_t> samples;
    double phase = 0.0;
    for (const Segment& s : segments) {
        const int count = static_cast<int>(std::lround(s.seconds * kRate));
        const int ramp = kRate / 200;  // 5 ms
        for (int k = 0; k < count; ++k) {
            double level = 0.0;
            if (s.frequency > 0.0) {
                double envelope = 1.0;
                if (s.fade) {
                    if (k < ramp) envelope = static_cast<double>(k) / ramp;
                    if (count - 1 - k < ramp) envelope = static_cast<double>(count - 1 - k) / ramp;
                }
                level = std::sin(phase) * envelope;
                phase += 2.0 * kPi * s.frequency / kRate;
                if (phase >= 2.0 * kPi) phase -= 2.0 * kPi;
            }
            samples.push_back(static_cast<int16_t>(std::lround(level * kAmplitude)));
        }
    }
    return samples;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    const auto data_size = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 36 + data_size);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);          // PCM
    Put16(out, 1);          // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);  // bytes per second
    Put16(out, 2);          // bytes per frame
    Put16(out, 16);         // bits per sample
    PutTag(out, "data");
    Put32(out, data_size);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<int16_t> alarm = Synthesise({{2000.0, 0.3, true}, {0.0, 0.3, false}});
    const std::vector<int16_t> urgent =
        Synthesise({{1600.0, 0.1, false}, {2400.0, 0.1, false}, {1600.0, 0.1, false}, {2400.0, 0.1, false}});
    if (!WriteWave(folder + "/wave211.wav", alarm)) return 1;
    if (!WriteWave(folder + "/wave212.wav", urgent)) return 1;
    return 0;
}
