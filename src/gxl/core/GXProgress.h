#pragma once

#include <functional>

// Told how far a long piece of work has come, from 0 to 1, on the thread that asked for the
// work. It must not throw: it may be called from inside a C library's callback.
using TGXProgress = std::function<void(double Fraction)>;

// A step of a larger piece of work: its reports of 0..1 become First..Last of Whole's (none
// when Whole is empty). Whole must outlive the result.
inline TGXProgress GXProgressPart(const TGXProgress& Whole, double First, double Last) {
    if (!Whole)
        return {};
    return [&Whole, First, Last](double Fraction) {
        Whole(First + Fraction * (Last - First));
    };
}

// Reports Fraction when there is anyone to tell.
inline void GXReport(const TGXProgress* Progress, double Fraction) {
    if (Progress && *Progress)
        (*Progress)(Fraction);
}

// A thing that shows the progress of one piece of work at a time: Begin, any number of Show,
// then End.
class IGXProgressDisplay {
public:
    virtual ~IGXProgressDisplay() = default;
    virtual void Begin() = 0;
    virtual void Show(double Fraction) = 0;
    virtual void End() = 0;
};
