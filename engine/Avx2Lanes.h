// The eight-lane operations the AVX2 paths of the oscillator kernel and of the partial passes
// share. Included by each of those files inside its AVX2 region and namespace, so that it is
// compiled for that region's instruction set (it uses nothing beyond AVX2); the file's `Ops`
// derives from `Avx2Lanes` and adds what only its path needs. No include guard: every inclusion
// makes the struct of its own namespace.

struct Avx2Lanes
{
    typedef __m256 V;
    typedef __m256 M;
    static constexpr int W = 8;

    static V Set1(float x) { return _mm256_set1_ps(x); }
    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    // All bits set in the first n lanes: the mask of the masked loads and stores.
    static __m256i Mask(int n)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static V LoadN(const float* p, int n)
    {
        return n >= W ? Load(p) : _mm256_maskload_ps(p, Mask(n));
    }
    static void StoreN(float* p, V v, int n)
    {
        if (n >= W)
            Store(p, v);
        else
            _mm256_maskstore_ps(p, Mask(n), v);
    }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static M Gt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static M Lt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static V Select(M m, V t, V f) { return _mm256_blendv_ps(f, t, m); }
    static V Trunc(V x) { return _mm256_round_ps(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
};
