// Scene-runtime textures: DDS upload, texture-file lists and DDM archives.
// Sections: [upload] [files] [archives]
#include "QmkQnTexture.h"
#include "Draw/qnDdsFormat.h"
#include "GL/qnGL.h"
#include "QmkQnUtil.h"
#include "System/qnSystemGL.h"
#include "PxFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Turns DDS images into GL textures, from single files or from the chunks of an archive. Both
// routes generate a name, bind it and call qnuTexLoadDDSTexImage2D, which uploads to whatever 2D
// texture is bound, so the bind must come first. The file route then sets the filters the file
// entry asks for, while the archive route picks them from the level count. The texture directory
// is the one piece of state kept here, and it is put in front of each file name opened.
constexpr Uint32 kHeader = 128;
constexpr Sint32 kMaxLevels = 16;   // GL holds no level past 15

char s_texturePath[QNU_TEXTURE_PATH_SIZE] = "";

// Copies the bytes because an archive offset need not be aligned for a 32-bit read. The caller
// must have checked that four bytes lie at ofs.
Uint32 U32(const void* p, Uint32 ofs)
{
    Uint32 v;
    std::memcpy(&v, static_cast<const Uint8*>(p) + ofs, 4);
    return v;
}

void WriteFilters(Uint32 minCode, Uint32 magCode)
{
    const QNS_TEX_MIN_FILTER f = qnTexMinFilter(minCode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(f.gl));
    if (qngGLCaps.EXT_texture_filter_anisotropic) {
        // The inner maximum keeps the limit at 1 or more, as GL refuses an anisotropy below 1. A
        // request of 16 on a driver that allows 4 becomes 4.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(f.anisotropy, std::max(1.0f, qngGLCaps.maxAnisotropy)));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(qnTexMagFilter(magCode)));
}

// A name that stays inside the texture directory.
bool SafeName(const char* name)
{
    if (!name || !name[0] || name[0] == '/' || name[0] == '\\') return false;
    for (const char* p = name; *p; ++p) {
        if (*p == '\\') return false;
        const bool start = p == name || p[-1] == '/';
        // Only a whole ".." path component is refused: "a/../b" fails, while "a..b" and "..b"
        // pass.
        if (start && p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == 0)) return false;
    }
    return true;
}

}  // namespace

// ---- [upload] -----------------------------------------------------------------

Sint32 qnuTexLoadDDSTexImage2D(const void* ddsimg, Uint32 size, Sint32* SizeW, Sint32* SizeH)
{
    if (!ddsimg || size < kHeader) return -1;
    const Uint32 width = U32(ddsimg, 16), height = U32(ddsimg, 12);
    // The sizes are written before the format checks, so they can be set even when the result is
    // -1.
    if (SizeW) *SizeW = Sint32(width);
    if (SizeH) *SizeH = Sint32(height);
    // The clamp keeps the cast from going negative: a count of 0xFFFFFFFF would become -1 and slip
    // under the level limit below. Without the mipmap flag the count field is ignored and one
    // level is taken.
    const Sint32 n = (U32(ddsimg, 8) & 0x20000) ? Sint32(std::min(U32(ddsimg, 28), 0x7FFFFFFFu)) : 1;
    if (n > kMaxLevels || width > 0x10000 || height > 0x10000) return -1;
    if (!qnDDSFitsGL(GL_TEXTURE_2D, width, height)) return -1;
    const Uint8* data = static_cast<const Uint8*>(ddsimg) + kHeader;
    const Uint64 avail = size - kHeader;
    Sint32 uploaded = 0;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (U32(ddsimg, 80) == 4) {
        const Sint32 k = qnFindDDSCompressedFormat(U32(ddsimg, 84));
        if (k < 0) return -1;
        const QNS_DDS_COMPRESSED_FORMAT& f = qnDDSCompressedFormats[k];
        // Every level must lie in the image before any is uploaded.
        Uint64 need = 0;
        for (Sint32 L = 0; L < n; ++L) {
            const Uint32 w = std::max(1u, width >> L), h = std::max(1u, height >> L);
            // Levels under 4 texels on a side are left out, here and in the upload loop alike. A
            // 16 by 16 image with 5 levels uploads 16, 8 and 4, so uploaded ends at 3 and the
            // maximum level at 2.
            if (w < 4 || h < 4) break;
            // A 4 by 4 block holds 16 texels, so f.bits bits per texel make f.bits * 2 bytes per
            // block, 8 for 4 bits. The sum is 64-bit because sides of up to 65536 would overflow
            // 32 bits.
            need += (Uint64(qnDDSBlocks(w)) * qnDDSBlocks(h) * f.bits * 2 + 3) & ~Uint64(3);
        }
        if (need > avail) return -1;
        for (Sint32 L = 0; L < n; ++L) {
            const Uint32 w = std::max(1u, width >> L), h = std::max(1u, height >> L);
            if (w < 4 || h < 4) break;
            // The 32-bit product cannot wrap, since the total that includes it has already been
            // found to fit the image.
            const Uint32 bytes = qnDDSBlocks(w) * qnDDSBlocks(h) * f.bits * 2;
            glCompressedTexImage2D(GL_TEXTURE_2D, L, f.iformat, GLsizei(w), GLsizei(h), 0, GLsizei(bytes), data);
            data += (bytes + 3) & ~3u;
            ++uploaded;
        }
    } else {
        const Uint32 bits = U32(ddsimg, 88);
        if (bits != 8 && bits != 16 && bits != 32) return -1;
        const Sint32 k = qnFindDDSMaskFormat(U32(ddsimg, 104), U32(ddsimg, 92), U32(ddsimg, 96), U32(ddsimg, 100));
        if (k < 0) return -1;
        const QNS_DDS_MASK_FORMAT& f = qnDDSMaskFormats[k];
        // The levels step by the bit count but GL reads by the format: a
        // count short of the format's pixels would read past the image.
        if (f.bytes > bits / 8) return -1;
        // Every level goes down to one texel and on: each one must be a level GL numbers.
        if (!qnDDSLevelsFitGL(GL_TEXTURE_2D, n)) return -1;
        Uint64 need = 0;
        for (Sint32 L = 0; L < n; ++L) {
            // Each level is padded to a multiple of 4 bytes, and the upload loop must step the
            // same way. A 3 by 3 level at 8 bits takes 9 bytes and advances 12.
            need += (Uint64(std::max(1u, width >> L)) * std::max(1u, height >> L) * (bits / 8) + 3) & ~Uint64(3);
        }
        if (need > avail) return -1;
        // Set only after the last early return, so no failure leaves the caller's alignment
        // changed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);   // DDS rows are packed
        for (Sint32 L = 0; L < n; ++L) {
            const Uint32 w = std::max(1u, width >> L), h = std::max(1u, height >> L);
            glTexImage2D(GL_TEXTURE_2D, L, GLint(f.iformat), GLsizei(w), GLsizei(h), 0, f.eformat, f.etype, data);
            data += (w * h * (bits / 8) + 3) & ~3u;
            ++uploaded;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    // No level uploaded: the default maximum stays (GL refuses -1).
    if (uploaded > 0) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, uploaded - 1);
    // The empty polygon draws nothing, but the state changes around it outlast the call: no
    // program object in use, ARB programs off and 2D texturing disabled. A caller that needs them
    // must set them again.
    if (qngGLCaps.ARB_shader_objects) glUseProgramObjectARB(0);
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (qngGLCaps.ARB_fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_POLYGON);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // This is the header's level count, which can exceed the number uploaded.
    return n;
}

// ---- [files] ------------------------------------------------------------------

Sint32 qnuTexSetFilePath(const char* sPath)
{
    const size_t n = sPath ? std::strlen(sPath) : 0;
    // A path that does not fit with its terminator gives 0 and keeps the old one. The path must
    // end in its own separator, because names are appended directly: "tex" and "a.dds" would give
    // "texa.dds".
    if (n >= QNU_TEXTURE_PATH_SIZE) return 0;
    std::memcpy(s_texturePath, sPath ? sPath : "", n + 1);
    return 1;
}

const char* qnuTexGetFilePath() { return s_texturePath; }

Sint32 qnuTexLoadFileOne(QNS_TEXINFO* pTexInfo, const QNS_TEXFILE* pTexFile)
{
    if (!pTexInfo || !pTexFile) return -1;
    // Such an entry needs no image, so only index, bank and flag are filled in and TexName keeps
    // what it held.
    if (pTexFile->fType & QNU_TEXFILE_NO_FILE) {
        pTexInfo->GlobalIndex = pTexFile->GlobalIndex;
        pTexInfo->Bank = pTexFile->Bank;
        pTexInfo->Flag = 0;
        return 1;
    }
    char path[QNU_TEXTURE_PATH_SIZE];
    if (!SafeName(pTexFile->Filename)) return -1;
    const int len = std::snprintf(path, sizeof path, "%s%s", s_texturePath, pTexFile->Filename);
    // snprintf returns the full length even when it cuts the text, so a shortened path is refused
    // instead of opening another file.
    if (len < 0 || size_t(len) >= sizeof path) return -1;
    std::FILE* fp = PxFileOpenRegular(path);
    if (!fp) return -1;
    long fileSize = -1;
    if (std::fseek(fp, 0, SEEK_END) == 0) fileSize = std::ftell(fp);
    std::fseek(fp, 0, SEEK_SET);
    void* buf = fileSize > 0 && fileSize < 0x40000000 ? qnuMemAlloc(Uint32(fileSize)) : nullptr;
    // A short read counts as failure, so the upload sees only a complete file.
    const bool read = buf && std::fread(buf, 1, size_t(fileSize), fp) == size_t(fileSize);
    std::fclose(fp);
    if (!read) {
        qnuMemFree(buf);
        return -1;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    // Stored before the upload, so after a failure the name is still in the entry for
    // qnuTexRelease to delete.
    pTexInfo->TexName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    const Sint32 levels = qnuTexLoadDDSTexImage2D(buf, Uint32(fileSize), nullptr, nullptr);
    qnuMemFree(buf);
    if (levels == -1) return -1;
    const bool noFilter = pTexFile->fType & QNU_TEXFILE_NO_FILTER;
    glBindTexture(GL_TEXTURE_2D, name);
    WriteFilters(noFilter ? 0 : pTexFile->MinFilter, noFilter ? 0 : pTexFile->MagFilter);
    pTexInfo->Bank = (pTexFile->fType & QNU_TEXFILE_KEEP_BANK) ? pTexFile->Bank : 0;
    pTexInfo->GlobalIndex = (pTexFile->fType & QNU_TEXFILE_KEEP_INDEX) ? pTexFile->GlobalIndex : 0;
    pTexInfo->Flag = 0;
    return 1;
}

Sint32 qnuTexLoadFile(QNS_TEXLIST* pTexList, const QNS_TEXFILELIST* pFileList)
{
    if (!pTexList || !pFileList || pTexList->nTex < pFileList->nTex) return -1;
    for (Sint32 i = 0; i < pFileList->nTex; ++i) {
        // Stops at the first failure and leaves the earlier entries loaded; releasing them is up
        // to the caller.
        const Sint32 r = qnuTexLoadFileOne(&pTexList->pTexInfoList[i], &pFileList->pTexFileList[i]);
        if (r < 0) return r;
    }
    return 1;
}

Sint32 qnuTexRelease(QNS_TEXLIST* pTexList)
{
    for (Sint32 i = 0; pTexList && i < pTexList->nTex; ++i) {
        // The entry keeps the deleted name, so it must be loaded again before it is used.
        const GLuint name = pTexList->pTexInfoList[i].TexName;
        glDeleteTextures(1, &name);
    }
    return 1;
}

// ---- [archives] ---------------------------------------------------------------

namespace {
Sint32 ArchiveCount(const void* pData, Uint32 size, const char* tag)
{
    // The count is the 16-bit word at offset 10, hence the minimum of 12 bytes. A result of 0 is a
    // valid empty archive, and -1 means a wrong tag or too little data.
    if (!pData || size < 12 || std::memcmp(pData, tag, 4) != 0) return -1;
    Uint16 n;
    std::memcpy(&n, static_cast<const Uint8*>(pData) + 10, 2);
    return n;
}
}  // namespace

Sint32 smpDdmGetTextureCount(const void* pData, Uint32 size) { return ArchiveCount(pData, size, "DDM "); }
Sint32 smpPvmGetTextureCount(const void* pData, Uint32 size) { return ArchiveCount(pData, size, "PVMH"); }

Sint32 smpDdmLoadMemory(QNS_TEXLIST* pTexList, const void* pData, Uint32 size, Sint32* SizeW, Sint32* SizeH)
{
    const Sint32 count = smpDdmGetTextureCount(pData, size);
    if (count < 0) return -1;
    const Uint8* base = static_cast<const Uint8*>(pData);
    const Sint32 room = pTexList ? std::min(count, pTexList->nTex) : 0;
    // Chunks follow one another; the walk ends at the archive's end.
    Uint64 at = 8 + Uint64(U32(base, 4));
    for (Sint32 i = 0; i < room && at + 8 <= size;) {
        // Each step moves on by at least 8, so a chunk size of 0 cannot stall the walk, and 64-bit
        // offsets keep a huge size from wrapping back.
        const Uint64 next = at + 8 + U32(base, Uint32(at) + 4);
        if (std::memcmp(base + at, "DSCK", 4) == 0) {
            const Uint32 bytes = Uint32(std::min<Uint64>(next, size) - at);
            // The result is not looked at: a texture that fails still uses up its entry and size
            // slots, so later ones keep their index. The size arrays therefore need one element
            // per texture loaded.
            smpDdmLoadTextureMemoryOne(&pTexList->pTexInfoList[i], base + at, bytes, 0, SizeW, SizeH);
            if (SizeW) ++SizeW;
            if (SizeH) ++SizeH;
            ++i;
        }
        at = next;
    }
    return 0;
}

Sint32 smpDdmLoadTextureMemoryOne(QNS_TEXINFO* pTexInfo, const void* pDsck, Uint32 size, Uint32, Sint32* SizeW,
                                  Sint32* SizeH)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    pTexInfo->TexName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    const Sint32 levels =
        size > 16 ? qnuTexLoadDDSTexImage2D(static_cast<const Uint8*>(pDsck) + 16, size - 16, SizeW, SizeH) : -1;
    // Zero levels is a failure here, whereas qnuTexLoadFileOne rejects only -1.
    if (levels <= 0) return -1;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (qngGLCaps.EXT_texture_filter_anisotropic) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    return 0;
}
