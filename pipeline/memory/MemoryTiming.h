// When the effect memory captures, forgets and advances, from the host time: the echo schedule (which slot
// a capture writes, which slot each echo sampler shows, how old it is) and the state clock (restarts and
// stateDt). CPU only; the GL passes follow what these decide.
#pragma once

namespace pipeline {

// Up to four past pictures in a ring of slots. Host times are seconds (the host's code 20 time).
class EchoSchedule {
public:
    static constexpr int kMaxSlots = 4;

    enum class Capture { None, Refill, One };
    struct Step {
        Capture capture = Capture::None;
        int slot = 0;  // the slot One writes
    };

    // The decision of one frame, already applied: Refill writes slots 0 .. depth - 1 (the first capture,
    // a gap over 1.5 s, time going backwards, or `recreated` slots), One writes the slot at the write
    // index once `interval` has passed since the last capture. A host time that is not a finite number
    // captures nothing and changes nothing.
    Step advance(double now, float interval, int depth, bool recreated);

    // Slot shown by echo sampler i (0 newest): with fewer slots than samplers the oldest repeats.
    int slotFor(int i, int depth) const;
    // Seconds since the slot was captured; 0 when not positive (or not a number).
    float age(int slot, double now) const;

    int writeIndex() const { return writeIndex_; }
    double lastCapture() const { return lastCapture_; }
    void reset() { *this = EchoSchedule(); }

private:
    int writeIndex_ = 0;
    double captureTime_[kMaxSlots] = {0.0, 0.0, 0.0, 0.0};
    double lastCapture_ = -1.0;  // none
};

constexpr float kDefaultStateDt = 1.0f / 60.0f;

// The state pass's interval and its restarts. Restarts forget the memory: the first frame, a gap over 1 s,
// time going backwards, a re-created pair.
class StateClock {
public:
    // For a pair that was there last frame: true when the memory must restart; otherwise stateDt becomes
    // the gap clamped to [1/240, 1/15]. A host time that is not a finite number keeps the memory and the
    // last time, with stateDt 1/60.
    bool advance(double now);
    // The memory starts over: stateDt 1/60 from `now`.
    void restart(double now);
    // The pair could not be made this frame: no iteration runs, but the interval keeps counting.
    void skip(double now);

    float dt() const { return dt_; }
    double last() const { return last_; }
    void reset() { *this = StateClock(); }

private:
    double last_ = -1.0;  // none
    float dt_ = kDefaultStateDt;
};

}  // namespace pipeline
