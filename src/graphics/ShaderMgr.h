// The game's shader manager: the standard shader's source, configuration and
// initial build (built by the render system, one program per profile), and
// the file programs: a GL program from a vertex/fragment source pair in the
// shader directory, among them the seven primitive shaders of the immediate
// primitive batches, built at start-up.
#pragma once
#include "DvPrimitiveShader.h"
#include "PxTypes.h"

struct QNS_SHADER_CONFIG;

// The start-up sequence's file servers: the drive prefix and the host
// directory of a numbered server (1 shader sources, 3 compiled shaders). The
// application registers them before ShaderMgrInit.
struct ShaderMgrFileServers {
    const char* (*letter)(int id);
    const char* (*directory)(int id);
};
void ShaderMgrSetFileServers(const ShaderMgrFileServers* servers);

void ShaderMgrSetDebugMenu();
void ShaderMgrInit();     // standard shader set up, then the primitive shaders
void ShaderMgrExec();     // once a frame: builds profiles registered since
void ShaderMgrFinish();

void QNLoadStandardShaderSource();
void QNReleaseStandardShaderSource();
void QNInitStandardShader();
void QNFinishStandardShader();
// The standard shader's configuration as the game sets it.
void ShaderMgrMakeStandardConfig(QNS_SHADER_CONFIG* config);

struct tagSHADER_INITIAL_BUILD_STATUS {
    PxBool    m_IsReady;
    PxFloat32 m_Progress;   // names of the initial list registered: 0 before, 1 after
};
void   InitialShaderBuild();
PxBool InitialShaderBuildExecServer();   // one step; the ready flag
PxBool IsInitialShaderBuildReady();
void   InitialShaderBuildGetStatus(tagSHADER_INITIAL_BUILD_STATUS* status);
void   InitialShaderBuildDraw();

// Nine draw-flag words ending with all ones; the same table for any id.
const PxUint64* GetDefaultDrawObjShaderFlagTbl();
const PxUint64* GetDrawObjShaderFlagTbl(PxSint32 ShaderFlagTblID);
// Gives the data-bank manager these tables and the standard shader's table
// switch (other hooks are kept): each bank's models register their profiles
// for its table, the default returns afterwards. Run before the manager is made.
void ShaderMgrRegistDataBankTables();

// Compiles both texts, attaches and links; 1 when all three succeeded. A
// compile error prints the log and stops the program through the error trap.
PxBool handShadersToOpenGL(PxUint32 program, const char* vertex, const char* fragment);
// "<name>.vert" and "<name>.frag" on the shader server, each with
// extrastrings (may be null) in front; the program, 0 when linking failed.
PxUint32 SetShadersFromFile(const char* name, const char* extrastrings);

struct FILTER_SHADER_DEF {
    const char* filename;
    const char* optionstr;   // put in front of both sources; null: nothing
    const char* texstr;      // the sampler set to texture unit 0
    const char* iustr[4];
    const char* fustr[32];
    PxSint32    num_argi, num_argf;
};
constexpr PxUint32 kPrimitiveShaderNum = 7;
extern const FILTER_SHADER_DEF PrimitiveShaderBuildNameTbl[kPrimitiveShaderNum];

void BuildAllPrimitiveShaders();
void ReleaseAllPrimitiveShaders();
DvPrimitiveShader* GetPrimitiveShader(PxUint32 shader_id);   // null above 6

// The "Output QNStdShaderList" command: the registered names, one macro line
// each, into "shader/qnstdshaderlist128.i" under the program's directory.
// 0 when the file cannot be created.
PxSint32 DebugMenu_OutPutShaderList();
