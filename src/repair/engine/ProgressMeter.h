#pragma once

// A progress display that long searches advance.
class TProgressMeter {
public:
    virtual ~TProgressMeter() = default;
    // Sets the end of the range (0: the display's default) and the position to 0.
    virtual void SetMaximum(int Maximum) = 0;
    virtual void Step() = 0;
};
