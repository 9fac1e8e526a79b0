// Placement trackers: what an effect asks each update for its world matrix.
// A fixed copy, a followed matrix (an object's world matrix, a bone), or a
// point on the screen overlay for 2-D effects. A tracker that follows keeps
// only the address: the matrix must outlive the effect, or its owner must have
// the effect let go of it first (see ostrelManager::ReleaseFollowed).
#pragma once
#include "PxMathTypes.h"

class ostrelPlaceTracker {
public:
    virtual ~ostrelPlaceTracker() = default;
    virtual void GetMatrix(ZtMatrixQNGL& mat) = 0;
    // Whether it reads a matrix that lies in [begin, end).
    virtual bool Follows(const void* begin, const void* end) const
    {
        (void)begin, (void)end;
        return false;
    }
};

class ostrelMatrixTracker : public ostrelPlaceTracker {
public:
    ostrelMatrixTracker(const ZtMatrixQNGL& matrix, bool norot);   // a copy, followed by nothing
    ostrelMatrixTracker(const ZtMatrixQNGL* matrix, bool norot);   // follows *matrix
    void GetMatrix(ZtMatrixQNGL& mat) override;
    bool Follows(const void* begin, const void* end) const override;

private:
    const PxMatrix* m_pMatrix;
    PxMatrix        m_Matrix;
    bool            m_noRotate;
};

// Follows a bone, keeping the matrix given relative to the bone as it was.
class ostrelMatrixTracker2 : public ostrelPlaceTracker {
public:
    ostrelMatrixTracker2(const ZtMatrixQNGL& matrix, const ZtMatrixQNGL& bone, bool noRotation);
    void GetMatrix(ZtMatrixQNGL& mat) override;
    bool Follows(const void* begin, const void* end) const override;

private:
    PxMatrix        m_Matrix;
    const PxMatrix* m_Bone;
    bool            m_noRotation;
};

// world x bone, both followed.
class ostrelMatrixTrackerWB : public ostrelPlaceTracker {
public:
    ostrelMatrixTrackerWB(const ZtMatrixQNGL& world, const ZtMatrixQNGL& bone, bool noRotation);
    void GetMatrix(ZtMatrixQNGL& mat) override;
    bool Follows(const void* begin, const void* end) const override;

private:
    const PxMatrix* m_Matrix;
    const PxMatrix* m_Bone;
    bool            m_noRotation;
};

// A screen position in pixels from the centre of the overlay (pass 32),
// placed just in front of its camera; the scale is fixed at construction.
class ostrelNearClipTracker : public ostrelPlaceTracker {
public:
    ostrelNearClipTracker(float x, float y);
    void SetScreenXY(float x, float y)
    {
        m_x = x;
        m_y = y;
    }
    void  CalcCoordRatio();
    void  GetMatrix(ZtMatrixQNGL& mat) override;
    float GetRatio() const { return m_ratio; }   // world units a pixel
    float GetScale() const { return m_scale; }

private:
    float m_x, m_y;
    float m_ratio = 1.0f;
    float m_scale = 1.0f;
};
