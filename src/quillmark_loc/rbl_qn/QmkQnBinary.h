// Set-up of the graphics library's binary files for the scene runtime: the
// qnu routines that find a file image's records, and the dispatch that names
// the decisive chunk of an image. Records come from the library's one
// translation of the image (Node/qnBinChunk.h): the image is only read, so a
// second set-up returns the same records. Every routine takes the image's
// byte count; an image that is not "QHIF" or does not fit leaves the outputs
// as they were (the nulled ones excepted).
#pragma once
#include "Node/qnObject.h"
#include "QmChunk.h"

struct QNS_MOTION;
struct QNS_MORPHTARGETLIST;
struct QNS_LIGHTPTR;
struct QNS_CAMERAPTR;

// Later chunks of a kind overwrite earlier ones.
void qnuBinSetUpObject(QNS_OBJECT** pObj, QNS_TEXFILELIST** pTexFileList, void* pBuf, Uint32 size);
void qnuBinSetUpMotion(QNS_MOTION** pMotion, void* pBuf, Uint32 size);        // "QHMO", "QHMC", "QHMM", "QHMA"; last wins
void qnuBinSetUpMorphMotion(QNS_MOTION** pMotion, void* pBuf, Uint32 size);   // "QHMM"; last wins
void qnuBinSetUpMorphTargetList(QNS_MORPHTARGETLIST** pList, void* pBuf, Uint32 size);   // last wins
void qnuBinSetUpNodeNameList(QNS_NODENAMELIST** pList, void* pBuf, Uint32 size);   // nulled; the first
void qnuBinSetUpLightPtr(QNS_LIGHTPTR** pLight, void* pBuf, Uint32 size);           // the first
// "QHLI" to pLight (the walk goes on), the first "QHML" to pMotion ends it.
void qnuBinSetUpLightMotion(QNS_LIGHTPTR** pLight, QNS_MOTION** pMotion, void* pBuf, Uint32 size);
void qnuBinSetUpCameraPtr(QNS_CAMERAPTR** pCamera, void* pBuf, Uint32 size);
void qnuBinSetUpCameraMotion(QNS_CAMERAPTR** pCamera, QNS_MOTION** pMotion, void* pBuf, Uint32 size);
// Returns at once for a null output, else nulls it; the first "QHMA".
void qnuBinSetUpMaterialMotion(QNS_MOTION** pMotion, void* pBuf, Uint32 size);
// The second reads of an image already set up (the same records either way).
void smpBinSetUpMorphTargetList2(QNS_MORPHTARGETLIST** pList, void* pBuf, Uint32 size);
void qnuBinSetUpNodeNameList2(QNS_NODENAMELIST** pList, void* pBuf, Uint32 size);

// The decisive chunk's tag as the raw word: with one chunk that chunk, else
// the first "QHOB" or the last chunk examined; 0 for a bad image.
Uint32 AnalyzeQNData(const void* pData, Uint32 size);
Uint32 GetQNDataInstanceType(QmChunk* chunk);   // of the chunk's data area
// The bytes of a chunk's data area: its size word counts the header too, so
// a size below the header size leaves none.
QmUint32 QmkChunkDataSize(const QmChunk* chunk);
// The resource factory of "QHIF" chunks, SetUpQNDataInstance, is in QmkEssence.h.
