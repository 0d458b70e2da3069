// The four-lane operations the portable paths of the oscillator kernel and of the partial passes
// share, on vectors of the compiler's own with plain multiplies and adds. Included by each of
// those files inside its portable namespace; the file's `Ops` derives from `PortableLanes` and
// adds what only its path needs. No include guard: every inclusion makes the struct of its own
// namespace.

struct PortableLanes
{
    typedef float V __attribute__((vector_size(16)));
    typedef int32_t M __attribute__((vector_size(16)));
    static constexpr int W = 4;

    static V Set1(float x) { return V{x, x, x, x}; }
    static V Load(const float* p)
    {
        V v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }
    static void Store(float* p, V v) { std::memcpy(p, &v, sizeof(v)); }
    static V Add(V a, V b) { return a + b; }
    static V Sub(V a, V b) { return a - b; }
    static V Mul(V a, V b) { return a * b; }
    static M Gt(V a, V b) { return a > b; }
    static M Lt(V a, V b) { return a < b; }
    static V Select(M m, V t, V f)
    {
        return reinterpret_cast<V>((reinterpret_cast<M>(t) & m) | (reinterpret_cast<M>(f) & ~m));
    }
    // Towards zero; values of 2^23 and more (and NaN) are their own whole part.
    static V Trunc(V x)
    {
        const M small = (x < Set1(8388608.0f)) & (x > Set1(-8388608.0f));
        const V safe = Select(small, x, Set1(0.0f));
        const V whole = __builtin_convertvector(__builtin_convertvector(safe, M), V);
        return Select(small, whole, x);
    }
};
