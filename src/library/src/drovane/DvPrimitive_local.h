// What the primitive batches and entries share: 2D primitives gathered into
// client arrays and drawn with one call under the state set up for them.
#pragma once
#include "DvPrimitive.h"
#include "GL/qnGL.h"
#include "Prim/qnPrimitive.h"

#include <type_traits>
#include <vector>

// Positions go in mapped to the view space as dvqnVertexGL2D maps them,
// colours as glColor4ub hands them on, so that the pixels are those of the
// same vertices given one call each. Primitives keep their order: quads
// (GL_QUADS, corners in the order 0, 1, 3, 2) gathered after strips, or
// strips after quads, first draw what came before.
class DvPrimitive2DArrays {
public:
    // One primitive of n vertices at depth z, a quad or a strip; `flat`: every
    // vertex in the first one's colour (one colour call a primitive).
    template <class V>
    void Add(const V* v, PxSint32 n, PxFloat32 z, bool quad, bool flat)
    {
        constexpr bool textured = std::is_same_v<V, QNS_PRIM3D_PCT> || std::is_same_v<V, QNS_PRIM2D_PCT>;
        constexpr size_t stride = textured ? 9 : 7;
        if (n <= 0) return;
        if (count_ > 0 && (quad != quads_ || textured != textured_)) Draw();
        quads_ = quad;
        textured_ = textured;
        if (!quad) {
            first_.push_back(GLint(count_));
            strip_.push_back(GLsizei(n));
        }
        const Map map(z);
        vertices_.resize((count_ + size_t(n)) * stride);
        GLfloat* out = vertices_.data() + count_ * stride;
        static constexpr int kQuad[4] = {0, 1, 3, 2};
        for (PxSint32 k = 0; k < n; ++k, out += stride) {
            const V& q = v[quad ? kQuad[k] : k];
            map.Put(out, q.Pos.x, q.Pos.y);
            Colour(out + 3, flat ? v[0].Col.rgba : q.Col.rgba);
            if constexpr (textured) {
                out[7] = q.Tex.u;
                out[8] = q.Tex.v;
            }
        }
        count_ += size_t(n);
    }
    bool Empty() const { return count_ == 0; }
    // Draws what is gathered and empties; the current colour (and texture
    // coordinate) is left the last vertex's, as the calls would leave it.
    void Draw();
    void Release();   // frees the memory too

private:
    // qnMapPrimitive2DVertex at one depth, term for term.
    struct Map {
        explicit Map(PxFloat32 z);
        void Put(GLfloat* out, PxFloat32 x, PxFloat32 y) const
        {
            const PxFloat32 nx = (x - cx) * 2.0f / w;
            const PxFloat32 ny = (cy - y) * 2.0f / h;
            out[0] = qnKeepPrimitive2DInside((nx * wc - zx - px) / sx, nx, sx, kx, px, z, clipW);
            out[1] = qnKeepPrimitive2DInside((ny * wc - zy - py) / sy, ny, sy, ky, py, z, clipW);
            out[2] = z;
        }
        PxFloat32 cx, cy, w, h, wc, zx, zy, px, py, sx, sy, kx, ky, z, clipW;
    };
    static void Colour(GLfloat* out, PxUint32 rgba);

    std::vector<GLfloat> vertices_;   // x, y, z, r, g, b, a[, u, v] a vertex
    std::vector<GLint>   first_;      // of each strip
    std::vector<GLsizei> strip_;
    size_t               count_ = 0;  // vertices
    bool                 quads_ = false;
    bool                 textured_ = false;
};
