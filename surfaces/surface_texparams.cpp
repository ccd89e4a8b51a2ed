// A face's texture state taken out and given back, so that a solid rebuilt
// from its history keeps how its faces wear their textures.
#include "surfaces/surface.h"

TextureParams& CSurface::GetTextureParams(TextureParams& out) const
{
    out = TextureParams{};
    out.FaceId = ID;
    out.OffsetX = m_Face.m_TexOffsetX;
    out.OffsetY = m_Face.m_TexOffsetY;
    out.ScaleX = m_Face.m_TexScaleX;
    out.ScaleY = m_Face.m_TexScaleY;
    out.Angle = m_Face.m_TexAngle;
    out.MaterialId = m_Face.m_MaterialID;
    out.MaterialPart = m_Face.m_MaterialPartID;
    out.MapMode = static_cast<DWORD>(static_cast<WORD>(m_MapRectangle));
    out.MapSize = m_MapSize;
    return out;
}

int CSurface::ApplyTextureParams(const TextureParams& params)
{
    m_Face.SetMaterialRef(params.MaterialPart, params.MaterialId);
    const int result = EditTextureMatrix(params.OffsetX, params.OffsetY, params.ScaleX, params.ScaleY, params.Angle);
    m_MapSize = params.MapSize;
    m_MapRectangle = static_cast<short>(params.MapMode);
    return result;
}
