// The native-function table, version 104: row number, script-visible name,
// argument count (-1: a count n on top and 2n values below it) and whether
// the level runtime has built the native. Written once, expanded into the
// name table, the argument counts and the handler table.
// Seam rows are natives of the layers above the level runtime (objects, game
// flow, players, lighting, effects), which register them at start-up; a seam
// still unregistered (brirun runs the level runtime alone) pops its arguments
// and stops, naming itself.
#pragma once
#include "PxTypes.h"

// Ties the native numbers held in compiled scripts to C++ handlers. An instruction's row number
// goes through GetBriCallFunc_FromBinHex, which indexes the handler table, and the handler then
// works on the stack of the VM it is given. Built rows hold their function from the start; Seam
// rows hold a stopping stub until a subsystem calls BriSetCallFunc, so registration has to come
// before the scripts that use those rows. Because scripts store the number and not the name,
// moving a row changes what existing scripts call, and the loader can tell only by the function
// version in the file header.
class BriVMTask;

// X(row, Name, argc, Built|Seam)
#define BRI_NATIVES(X) \
    X(1, DbgPrint, 1, Built) \
    X(2, Sleep, 1, Built) \
    X(3, Rand, 1, Built) \
    X(4, strcmp, 2, Built) \
    X(5, AwakeObject, 1, Seam) \
    X(6, SleepObject, 1, Seam) \
    X(7, IsKeyTrg, 1, Seam) \
    X(8, IsKeyPush, 1, Seam) \
    X(9, SetRoute, 1, Seam) \
    X(10, ChangeRoute, 1, Seam) \
    X(11, Route_KillBriVMTask, 1, Seam) \
    X(12, StartShakeYaw, 7, Seam) \
    X(13, StartShakePitch, 7, Seam) \
    X(14, SetNextOlvFile, 1, Built) \
    X(15, EndOlv, 0, Built) \
    X(16, Damage, 3, Built) \
    X(17, GetMyObjID, 0, Seam) \
    X(18, GetMyObjType, 0, Seam) \
    X(19, IsObjectAwake, 1, Seam) \
    X(20, IsObjectSleep, 1, Seam) \
    X(21, IsObjectExist, 1, Seam) \
    X(22, IsObjectAlive, 1, Seam) \
    X(23, Obj_GetMaxHP, 1, Seam) \
    X(24, Obj_SetMaxHP, 2, Seam) \
    X(25, Obj_GetNowHP, 1, Seam) \
    X(26, Obj_SetNowHP, 2, Seam) \
    X(27, Obj_SetMaxBlowBack, 2, Seam) \
    X(28, Obj_SetMaxKnockBack, 2, Seam) \
    X(29, Obj_SetMovePath, 4, Seam) \
    X(30, Obj_SetPathTraceSpeed, 2, Seam) \
    X(31, Obj_SetPathTraceAction, 2, Seam) \
    X(32, Obj_SetPathTraceActionIntrp, 2, Seam) \
    X(33, Obj_SetGotoPathLabelSpeed, 2, Seam) \
    X(34, Obj_SetGotoPathLabelAction, 2, Seam) \
    X(35, Obj_SetGotoPathLabelActionIntrp, 2, Seam) \
    X(36, Obj_SetGotoLabel, 2, Seam) \
    X(37, Obj_DoAttack, 2, Seam) \
    X(38, Obj_IsAttacking, 1, Seam) \
    X(39, Obj_SetAttackTarget, 2, Seam) \
    X(40, Obj_GetAttackTarget, 1, Seam) \
    X(41, Obj_SetAttackFlag, 2, Seam) \
    X(42, Obj_IsAttackPermission, 1, Seam) \
    X(43, Obj_IsBlowBack, 1, Seam) \
    X(44, Obj_IsKnockBack, 1, Seam) \
    X(45, Obj_SetAutoMode, 1, Seam) \
    X(46, Obj_SetRotIntrpFrame, 2, Seam) \
    X(47, Obj_SetRotIntrpEnable, 2, Seam) \
    X(48, Obj_KillBriVMTask, 2, Seam) \
    X(49, Obj_PlayAction, 3, Seam) \
    X(50, Obj_PlayMotion, 3, Seam) \
    X(51, Obj_SetVanish, 2, Seam) \
    X(52, Obj_IsDamageState, 1, Seam) \
    X(53, Obj_SetRelativeYaw, 3, Seam) \
    X(54, Obj_SetRelativePitch, 3, Seam) \
    X(55, Obj_SetRelativeRoll, 3, Seam) \
    X(56, Obj_SetCollisionToWall, 2, Seam) \
    X(57, Obj_SetCollisionToEnemy, 2, Seam) \
    X(58, Obj_GetLocaterY, 1, Seam) \
    X(59, Obj_PlayActionFrame, 4, Seam) \
    X(60, Obj_PlayMotionFrame, 4, Seam) \
    X(61, Obj_GetDistFromCam, 2, Seam) \
    X(62, Obj_DoAttackFrame, 3, Seam) \
    X(63, Obj_DoAttackDelay, 4, Seam) \
    X(64, Obj_SetItemDrop, 2, Seam) \
    X(65, SetLightScatterHourAndMinute, 3, Seam) \
    X(66, SwitchSelfShadow, 4, Seam) \
    X(67, SetSelfShadowColor, 4, Seam) \
    X(68, SetBright, 2, Seam) \
    X(69, SetContrast, 2, Seam) \
    X(70, SetSaturation, 2, Seam) \
    X(71, SetColorFilter, 4, Seam) \
    X(72, SetBloom, 4, Seam) \
    X(73, SetAddFogEnable, 1, Seam) \
    X(74, SetFogEnable, 1, Seam) \
    X(75, SetFogParam, 6, Seam) \
    X(76, SetLightScatteringEnable, 1, Seam) \
    X(77, SetLightScatteringType, 2, Seam) \
    X(78, SetLightScatteringTime, 4, Seam) \
    X(79, SetLightScatteringTimeLerp, 5, Seam) \
    X(80, SetLightScatteringParam, 14, Seam) \
    X(81, SetLightScatteringParamLerp, 15, Seam) \
    X(82, SetAmbientLight, 5, Seam) \
    X(83, SetParallelLight, 9, Seam) \
    X(84, SetParallelLightRGB, 6, Seam) \
    X(85, SetPointLight, 11, Seam) \
    X(86, SetPointLightRgb, 5, Seam) \
    X(87, EnableLight, 2, Seam) \
    X(88, DisableLight, 2, Seam) \
    X(89, GetLightColor, 3, Seam) \
    X(90, LoadLight, 1, Seam) \
    X(91, SetMotionBlur, 2, Seam) \
    X(92, SetCircleShadow, 2, Seam) \
    X(93, SetFade, 7, Seam) \
    X(94, LoadLightSetting, 1, Seam) \
    X(95, SetLodDistance, 1, Seam) \
    X(96, AddDifficulty, 1, Seam) \
    X(97, SetDifficultyDownParamInDamage, 2, Seam) \
    X(98, SetDifficultyDownParamInContinue, 2, Seam) \
    X(99, ExchangeDifficulty, 1, Seam) \
    X(100, PlaySE, 1, Seam) \
    X(101, sndLoadStageBank, 1, Seam) \
    X(102, sndPlay, 1, Seam) \
    X(103, sndPlayEx, 3, Seam) \
    X(104, sndStop, 1, Seam) \
    X(105, sndFade, 3, Seam) \
    X(106, zelLoad, 2, Seam) \
    X(107, zelTrackToBone, 4, Seam) \
    X(108, zelStart, 1, Seam) \
    X(109, zelStop, 1, Seam) \
    X(110, zelSetAP, 2, Seam) \
    X(111, zelIsRunning, 1, Seam) \
    X(112, zelReset, 1, Seam) \
    X(113, zelSnipeTime, 2, Seam) \
    X(114, zelSnipeFire, 1, Seam) \
    X(115, zelSnipeDeath, 1, Seam) \
    X(116, zelSetPos, 3, Seam) \
    X(117, zelGetPosX, 1, Seam) \
    X(118, zelGetPosY, 1, Seam) \
    X(119, zelGetBonePosX, 1, Seam) \
    X(120, zelGetBonePosY, 1, Seam) \
    X(121, movLoad, 4, Seam) \
    X(122, movLoadNext, 2, Seam) \
    X(123, movPlay, 1, Seam) \
    X(124, movPause, 1, Seam) \
    X(125, movResume, 1, Seam) \
    X(126, movRelease, 1, Seam) \
    X(127, movIsPlay, 1, Seam) \
    X(128, movGetFrame, 1, Seam) \
    X(129, ostrelCreate, 5, Seam) \
    X(130, ostrelCreate3DShot, 4, Seam) \
    X(131, ostrelCreate2D, 2, Seam) \
    X(132, ostrelDestroy, 1, Seam) \
    X(133, ostrelEmitOut, 1, Seam) \
    X(134, ostrelClear, 0, Seam) \
    X(135, textShow, 2, Seam) \
    X(136, fxBackBlurEnable, 1, Seam) \
    X(137, fxSPRCreate, 1, Seam) \
    X(138, fxSPREnable, 1, Seam) \
    X(139, fxSPRSetNearClip, 1, Seam) \
    X(140, fxBackupSetting, 0, Seam) \
    X(141, fxRestoreSetting, 0, Seam) \
    X(142, SetBackBlur, 2, Seam) \
    X(143, SetBackBlur2, 5, Seam) \
    X(144, SetDOF, 6, Seam) \
    X(145, sysGetScreenMode, 0, Seam) \
    X(146, sysGetRegion, 0, Seam) \
    X(147, sysStartLamp, 2, Seam) \
    X(148, sysStartLED, 2, Seam) \
    X(149, sysStopLED, 2, Seam) \
    X(150, camTrackFactor, 1, Seam) \
    X(151, camTrackArea, 1, Seam) \
    X(152, camBodyPitch, 1, Seam) \
    X(153, Obj_SetDead, 1, Seam) \
    X(154, Obj_SetIsSitting, 2, Seam) \
    X(155, Obj_SetIKStanding, 2, Seam) \
    X(156, Obj_SetIKAiming, 3, Seam) \
    X(157, Obj_SetQuickShotFrame, 2, Seam) \
    X(158, Obj_SetTankGunRotate, 4, Seam) \
    X(159, Obj_SetDamageAction, 7, Seam) \
    X(160, Obj_TankPlayMaterialAnim, 2, Seam) \
    X(161, Obj_TankPlayMaterialAnimFrame, 3, Seam) \
    X(162, Obj_TankSetMaterialAnimSpeed, 2, Seam) \
    X(163, Obj_TankSetDamageFlashColor, 5, Seam) \
    X(164, HoldFireEnable, 1, Built) \
    X(165, HoldFireEnable2, 1, Built) \
    X(166, Obj_AwakeAttackMark, 3, Seam) \
    X(167, Obj_SleepAttackMark, 1, Seam) \
    X(168, Obj_GetTankGunMaxHP, 2, Seam) \
    X(169, Obj_SetTankGunMaxHP, 3, Seam) \
    X(170, Obj_GetTankGunNowHP, 2, Seam) \
    X(171, Obj_SetTankGunNowHP, 3, Seam) \
    X(172, StageLoadOlv, 1, Seam) \
    X(173, StageInitOlv, 1, Seam) \
    X(174, StageSetOlv, 1, Seam) \
    X(175, StageLoadRcf, 1, Seam) \
    X(176, StageSetRcf, 1, Seam) \
    X(177, StageLoadBank, 1, Seam) \
    X(178, StageIsLoadBank, 1, Seam) \
    X(179, StageIsLoadAllBank, 0, Seam) \
    X(180, StageLoadBGObject, 4, Seam) \
    X(181, StageLoadMatAnimBGObject, 6, Seam) \
    X(182, StageShowBGObject, 3, Seam) \
    X(183, StageSetSkyBGObject, 3, Seam) \
    X(184, StageRemoveOlv, 1, Seam) \
    X(185, StageRemoveRcf, 1, Seam) \
    X(186, StageRemoveBank, 1, Seam) \
    X(187, StageRemoveBGObject, 4, Seam) \
    X(188, Obj_GetObjBoneX, 2, Seam) \
    X(189, Obj_GetObjBoneY, 2, Seam) \
    X(190, Obj_GetObjBoneZ, 2, Seam) \
    X(191, GetShotCount, 2, Built) \
    X(192, GetTotalShotCount, 1, Built) \
    X(193, GetHitShotCount, 2, Built) \
    X(194, GetTotalHitShotCount, 1, Built) \
    X(195, Is2Player, 0, Built) \
    X(196, Obj_SetWeaponDamage, 2, Seam) \
    X(197, Obj_SetTankFlashEnable, 3, Seam) \
    X(198, GetCurrentDifficulty, 0, Built) \
    X(199, Obj_GetAttackWaitFrameFirst, 2, Seam) \
    X(200, Obj_GetAttackWaitFrameSecond, 2, Seam) \
    X(201, Obj_GetAttackWaitFrame, 1, Seam) \
    X(202, Obj_GetAttackMarkerAwakeFrame, 1, Seam) \
    X(203, Obj_SetAttackWaitFrame, 2, Seam) \
    X(204, Obj_SetAttackMarkerAwakeFrame, 2, Seam) \
    X(205, IsPlayerAlive, 1, Built) \
    X(206, GetBowShotCount, 2, Built) \
    X(207, GetBowTotalShotCount, 1, Built) \
    X(208, GetPlayerShot2DPosX, 1, Built) \
    X(209, GetPlayerShot2DPosY, 1, Built) \
    X(210, Obj_GetGrenadeAlive, 1, Seam) \
    X(211, StageSetBGObjectAlpha, 4, Seam) \
    X(212, ChildObj_AttachParentObj, 3, Seam) \
    X(213, ChildObj_DetachParentObj, 1, Seam) \
    X(214, ChildObj_SetCurrentZeroPoint, 1, Seam) \
    X(215, Obj_SetGrenadeDamageAction, 2, Seam) \
    X(216, Obj_SetMotionSpeed, 2, Seam) \
    X(217, Obj_GetMotionSpeed, 1, Seam) \
    X(218, Obj_GetMotionLength, 1, Seam) \
    X(219, Obj_SetNodeHide, 4, Seam) \
    X(220, StageStart, 1, Seam) \
    X(221, StageEnd, 0, Seam) \
    X(222, CheckPointStart, 1, Seam) \
    X(223, CheckPointEnd, 0, Seam) \
    X(224, GetCheckPoint, 0, Seam) \
    X(225, EventStart, 0, Seam) \
    X(226, EventEnd, 1, Seam) \
    X(227, BossStart, 0, Seam) \
    X(228, BossEnd, 1, Seam) \
    X(229, ResultStart, 1, Seam) \
    X(230, TotalResultStart, 1, Seam) \
    X(231, ResultEnded, 0, Seam) \
    X(232, EntryPlayerGauge, 1, Seam) \
    X(233, WinkHideGauge, 0, Seam) \
    X(234, IsGettingMedals, 1, Seam) \
    X(235, WinkAppearMedal, 0, Seam) \
    X(236, SetPausePlayersUI, 1, Seam) \
    X(237, Player_AddScore, 2, Built) \
    X(238, Player_PickUpItem, 2, Built) \
    X(239, Player_AddRageLevel, 2, Built) \
    X(240, Player_AddLife, 2, Built) \
    X(241, MakeExplosion, 5, Seam) \
    X(242, Obj_SetRPGBulletEnable, 2, Seam) \
    X(243, Obj_SetVoiceHandle, 2, Seam) \
    X(244, Obj_SetTextHandle, 2, Seam) \
    X(245, Obj_SetSelfShadow, 3, Seam) \
    X(246, Obj_SetCircleShadow, 3, Seam) \
    X(247, ChildObj_SetUseParentNullDir, 2, Seam) \
    X(248, VehicleObj_SetFlashEnable, 2, Seam) \
    X(249, ChildObj_SetDetachIfDead, 2, Seam) \
    X(250, Obj_SetTankCollision, 3, Seam) \
    X(251, Obj_SetUseAlphaIfDead, 2, Seam) \
    X(252, AttachCamera, 3, Seam) \
    X(253, DetachCamera, 0, Seam) \
    X(254, IsPlayerContinue, 1, Built) \
    X(255, ChangePlayerWeapon, 1, Built) \
    X(256, Obj_GetHeight, 1, Seam) \
    X(257, MissileObj_SetScale, 4, Seam) \
    X(258, Player_PickUpMedals, 2, Built) \
    X(259, MeshMan_ShowAll, 1, Seam) \
    X(260, StageSetBGObjectCategory, 3, Seam) \
    X(261, SetUseShakeEnemyDamage, 1, Built) \
    X(262, Obj_SetMedal, 2, Seam) \
    X(263, VehicleObj_SetFlashColor, 5, Seam) \
    X(264, GetHeight, 3, Seam) \
    X(265, DebugDisp, 3, Seam) \
    X(266, MakeStr, -1, Seam) \

// The list's last row ends in a backslash, so the blank line after it is what closes the macro;
// without it this typedef would be swallowed by BRI_NATIVES. A handler is not told how many
// arguments it has: it must itself pop what its row's argc says, last argument first. Row 158 has
// argc 4, and its handler pops frames, angle, side and ID. The vehicle natives return what PushInt
// or PushFloat gives them.
typedef int (*BriCallFunc)(BriVMTask& VM);

// One more than the last row number, as the empty row 0 counts too: 266 + 1 = 267. A new row 267
// needs 268 here. The source file checks this at compile time: it collects the row numbers into an
// array of unstated size, compares that size with this constant, and checks that entry i holds row
// i. The same constant bounds the lookup, so 266 is the last number accepted.
constexpr PxUint32 BRI_FUNC_MAX = 267;   // rows 0..266; row 0 is empty

// Entries are the list's own tokens turned into strings, so they match its spelling exactly, case
// included. BriSetCallFunc compares a subsystem's name with the entry at the row it asks for:
// registering "Obj_TankPlayMaterialAnim" at row 158 stops, because that row is
// Obj_SetTankGunRotate. A seam also takes the name for its message from here.
extern const char* const FuncStringTable[BRI_FUNC_MAX];   // "---Dummy---", "DbgPrint", ...
// Signed because of the -1 of MakeStr, whose count is known only at run time. A seam uses the
// entry to clear the stack before it stops: for row 158 it pops 4 values; for MakeStr with n = 3
// it pops the 3 and then 2 * 3 = 6 more. The table does not bind the real handlers, whose own pops
// have to be kept in step with argc by hand.
extern const PxSint32 FuncArgCountTable[BRI_FUNC_MAX];    // row 0: 0
// Writable, unlike the two tables above, because BriSetCallFunc replaces entries at start-up. A
// Seam row starts with a stub and not with null, so the lookup's null test lets it through and the
// stub itself does the stopping; row 0 is null and is caught by that test. Registering a null Func
// puts back the row's seam, which for a Built row is null.
extern BriCallFunc HexToFuncArray[BRI_FUNC_MAX];          // row 0 empty

// The native of a row; 0 and rows above 266 stop at the level runtime's assertion.
BriCallFunc GetBriCallFunc_FromBinHex(PxUint32 Hex);

// A subsystem fills its rows at start-up; the name must be the row's name.
void BriSetCallFunc(PxUint32 Hex, const char* Name, BriCallFunc Func);
// Whether a row still holds its seam.
bool BriIsSeamCallFunc(PxUint32 Hex);

// The natives of the level runtime built so far.
namespace BriVM {
// Row 2 becomes int BRF_Sleep(BriVMTask& VM); and the handler table takes that function's address,
// so marking a row Built without defining the function fails at link time. The prefix also keeps
// row 4, strcmp, apart from the C library function of that name.
#define BRI_NATIVE_DECL_Built(Name) int BRF_##Name(BriVMTask& VM);
// Empty on purpose. Seam natives can live in an unnamed namespace inside BriVM, as the vehicle
// natives do. A prototype here would be found first by the qualified name BriVM::BRF_... in their
// registration, hiding the real function, and the link would then fail for want of a definition.
#define BRI_NATIVE_DECL_Seam(Name)
// Pastes the row's last word onto the macro name to choose one of the two helpers above, as the
// preprocessor has no test it could use inside an expansion. A kind other than Built or Seam names
// no helper and breaks the build. Row and argc are not needed here, but the parameters must be
// present because the list passes four values for each row.
#define BRI_NATIVE_DECL(row, Name, argc, kind) BRI_NATIVE_DECL_##kind(Name)
// Expanded inside the namespace so that the names match the &BriVM::BRF_... the handler table
// uses. Rows 1 to 4 give four prototypes, rows 5 to 13 nothing, and row 14 the next one. The
// helpers are undefined afterwards to keep them out of the including files, while BRI_NATIVES
// itself stays defined because the source file expands it again for its tables.
BRI_NATIVES(BRI_NATIVE_DECL)
#undef BRI_NATIVE_DECL
#undef BRI_NATIVE_DECL_Seam
#undef BRI_NATIVE_DECL_Built
}  // namespace BriVM
