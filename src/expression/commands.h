#pragma once
// The postfix command list of a compiled expression and the stack machine that runs it. All runs
// in the process share one evaluation stack and are serialised by one lock.

#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace termika {

class Substance;

enum Opcode : uint8_t {
    cmdFunc = 0, //!< thermodynamic function of a substance: argument = polynomial × 256 + function index
    cmdAdd = 1,
    cmdSub = 2,
    cmdMul = 3,
    cmdDiv = 4,
    cmdNeg = 5,
    cmdLog = 6, //!< decimal logarithm
    cmdLn = 7,
    cmdPow = 8,
    cmdExp = 9,
    cmdSqr = 10, //!< square
    cmdSqrt = 11,
    cmdAbs = 12,
    cmdConst = 13,
    cmdTemp = 14, //!< the run's temperature [K]
};

struct Command {
    uint8_t Op = cmdConst;
    uint16_t Argument = 0; //!< for cmdFunc: polynomial number × 256 + function index (1 Cp … 5 Ф)
    double Value = 0; //!< for cmdConst
    const Substance* Subject = nullptr; //!< for cmdFunc
};

//! The operand stack: 50 slots of which at most 49 are ever filled.
class Stack {
    friend class CommandList;

public:
    static constexpr int32_t kSlots = 50;
    void Clear() { count_ = 0; }
    //! Stack error 1 when 49 values are held already.
    void Push(long double v)
    {
        if (count_ + 1 >= kSlots)
            StackError(1);
        slots_[static_cast<std::size_t>(count_++)] = v;
    }
    //! Stack error 2 when empty.
    long double Pop()
    {
        if (count_ <= 0)
            StackError(2);
        return slots_[static_cast<std::size_t>(--count_)];
    }
    int32_t Count() const { return count_; }
    //! Raises the general error of a stack fault: 1 overflow, 2 empty, 3 unknown command, 4 balance.
    [[noreturn]] static void StackError(int code);

private:
    std::array<long double, kSlots> slots_ {};
    int32_t count_ = 0;
};

//! A critical section for the short runs of expressions: taken with one atomic exchange and
//! released with a plain store, so an uncontended run pays little; a waiter spins briefly, then
//! yields its time slice.
class CriticalSection {
public:
    void lock()
    {
        for (int spins = 0; locked_.exchange(true, std::memory_order_acquire); ++spins) {
            while (locked_.load(std::memory_order_relaxed))
                if (++spins > 64)
                    std::this_thread::yield();
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_ { false };
};

//! The one evaluation stack and the lock that serialises its use.
extern Stack EvalStack;
extern CriticalSection EvalLock;

class CommandList {
public:
    CommandList() { commands_.reserve(5); }

    long double T = 0; //!< [K] temperature of the next run
    bool InRange = false; //!< after a run: false when a function was evaluated outside its polynomial's interval
    //! Ф, S and G of one run share ln w, taken once (the results are the same); off only to
    //! measure what the sharing buys.
    bool ShareLogarithm = true;

    void AddCommand(uint8_t opcode, uint16_t argument = 0, const Substance* substance = nullptr);
    void AddConstant(double value);
    void Clear();
    std::size_t Count() const { return commands_.size(); }
    const Command& operator[](std::size_t i) const { return commands_[i]; }

    //! Runs the program at T under EvalLock. Math errors (logarithm, square root, the
    //! floating-point messages) are MathError, stack errors Error; the lock is released on every path.
    long double Run();

    //! The outcome of one run of a series.
    enum class Outcome : uint8_t { Inside, Outside, Failed };
    //! Runs the program once for every temperature (a graph line, a table column), each run
    //! exactly as Run does, under one hold of EvalLock; a failed run gives Failed and value 0.
    void RunSeries(const double* temperatures, std::size_t count, long double* values, Outcome* outcomes);

private:
    template <bool kCheckStack> long double Execute();
    void Track(uint8_t opcode);

    std::vector<Command> commands_;
    // What the stack will do, known from the commands alone: a list that can neither overflow nor
    // underflow and ends with one value runs without a check on every push and pop.
    int32_t depth_ = 0;
    bool stackSafe_ = true;
};

//! A result as a double. One far below the double range becomes ±0 at once: the processor takes a
//! slow path (tens of nanoseconds) to underflow an extended value, and a graph line of a vapour
//! pressure extrapolated to high temperatures is full of such values. Callers check the upper end.
inline double NarrowToDouble(long double v)
{
    if (std::fabs(v) < static_cast<long double>(DBL_TRUE_MIN) / 2)
        return std::signbit(v) ? -0.0 : 0.0;
    return static_cast<double>(v);
}

} // namespace termika
