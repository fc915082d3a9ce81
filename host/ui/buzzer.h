#pragma once
// The controller's sounder on the PC: one of two wave sounds played in a
// loop, or silence, by the sounder's level.
//
// The firmware hands its level over from the scan thread (or the display
// thread); set_level takes it on any thread and plays on the GUI thread, so
// the caller never waits for the sound. Stop the scan and display threads
// before the buzzer is destroyed.
#include <QtCore/QObject>

#include <memory>

// Where the sound goes: the program's sound device, or a recorder in tests.
class buzzer_audio {
public:
    // The two wave sounds.
    enum wave { wave_alarm = 211, wave_urgent = 212 };

    virtual ~buzzer_audio() = default;
    // Plays the wave over and over until stop; never waits for the sound.
    virtual void play_loop(wave w) = 0;
    // Silence.
    virtual void stop() = 0;
};

// The program's sound output: the waves from the resources through the
// sound device, opened at the first sound.
std::unique_ptr<buzzer_audio> make_sound_device_audio();

class buzzer : public QObject {
    Q_OBJECT

public:
    // Lives on the thread that makes it (the GUI thread); without an audio
    // output, the sound device.
    explicit buzzer(std::unique_ptr<buzzer_audio> audio = nullptr, QObject* parent = nullptr);
    ~buzzer() override;

    // The sounder's new level, from any thread: played on the buzzer's
    // thread in the order given.
    void set_level(int level);

    // The level rules, on the buzzer's thread: a new level above 1 stops
    // the sound playing; levels 0 and 1 are silent, 2 and 3 loop the alarm
    // wave, 4 the urgent wave; the same level again changes nothing.
    void play_buzzer(int level);

    int level() const { return level_; }

private:
    std::unique_ptr<buzzer_audio> audio_;
    int level_ = 0;
};
