// Drive-prefix file server: assigns, host-name building and the per-frame
// step of the registered device files.
#include "PxFileServer.h"
#include "PxError.h"
#include "PxFileBase.h"
#include "PxHeap.h"
#include "PxMemory.h"

#include <cstring>

namespace {

// ---- module state: the one server ------------------------------------------------------
PxFileServer* _current_server;

// A new device value must stand before the closing one, which can therefore not be a device value
// itself; Assign refuses whatever is not listed here.
constexpr PxSint32 s_valid_device[] = {PXFS_DEVICE_HOST, PXFS_DEVICE_MEMORY, 6};   // 6 closes the table
// Counts the terminator, so a name on the memory device has at most 31 characters.
constexpr size_t kMemoryNameSize = 32;

bool IsValidDevice(PxSint32 device)
{
    for (const PxSint32* d = s_valid_device; *d != 6; ++d) {
        if (*d == device) return true;
    }
    return false;
}

// Everything but the memory device reads as host, which holds because Assign checks the device
// before it logs the name.
const char* DeviceName(PxSint32 device)
{
    return device == PXFS_DEVICE_MEMORY ? "PXFS_DEVICE_MEMORY" : "PXFS_DEVICE_HOST";
}

// ROFS is not supported: the debug configuration stops, release carries on.
void RofsNotSupported(const char* message)
{
    // The message goes in as an argument, so a percent sign in it is not taken as a format.
    PxErrorPrint("%s", message);
    PX_TRAP();
}

// Bounded writer of a name into its heap block.
struct NameWriter {
    // A block of cap bytes that already holds an empty string, as AllocName returns it. The caller
    // checks dst for null before the first Put.
    char*  dst;
    size_t cap;
    size_t len = 0;
    // Stays false after the first refused character: len no longer moves, so later Puts are
    // refused too. The caller tests it once, after the last write.
    bool   ok = true;
    void Put(char c)
    {
        // One byte is kept for the terminator: with cap 32, the 31st character is stored at index
        // 30 and the 32nd is refused.
        if (len + 1 >= cap) {
            ok = false;
            return;
        }
        dst[len++] = c == '\\' ? '/' : c;
        dst[len] = '\0';
    }
    void Puts(const char* s)
    {
        while (*s) Put(*s++);
    }
    char Last() const { return len ? dst[len - 1] : '\0'; }
};

// The joining rule: dir and file with '/' between, '\' turned into '/'. With
// a leading separator a '/' starts the result unless dir has one; without
// one the leading separators of dir are dropped.
void _copyDirName(NameWriter& w, const char* dir, const char* file, bool top)
{
    // For dir "a\b" and file "c" the result is "/a/b/c" with top set and "a/b/c" without it.
    if (top) {
        if (dir[0] != '/' && dir[0] != '\\') w.Put('/');
    } else {
        while (*dir == '/' || *dir == '\\') ++dir;
    }
    // Remembers where dir begins, so that an empty dir adds no separator: without top, "" and "x"
    // give "x", not "/x".
    const size_t start = w.len;
    w.Puts(dir);
    if (w.len != start && w.Last() != '/') w.Put('/');
    w.Puts(file);
}

// The size includes the terminator. The block starts as an empty string, so it is a valid name
// even if nothing is written. Returns null when the heap has no room.
char* AllocName(size_t size)
{
    auto* p = static_cast<char*>(PxHeapAlloc(size, 0));
    if (p) p[0] = '\0';
    return p;
}

}  // namespace

// ---- server ------------------------------------------------------------------------------
PxFileServer::PxFileServer() : _px_regfile(nullptr), _px_assign(nullptr), _px_rofs_key(nullptr)
{
    SetTag(PX_TAG('F', 'L', 'S', 'V'));
}

// Frees the assigns and the key, which the server owns. Registered files are not owned and are
// left as they are.
PxFileServer::~PxFileServer()
{
    while (_px_assign) {
        // Read before the free, because the link lies inside the block being released.
        PxFileDeviceAssign* next = _px_assign->_next;
        if (_px_assign->_type == PXFS_TYPE_ROFS) RofsNotSupported("PxFileServer::~PxFileServer(): ROFS is not support yet...");
        PxHeapFree(_px_assign, 0);
        _px_assign = next;
    }
    // Without a global heap PxHeapFree reports a null pointer as an illegal call, hence the test.
    if (_px_rofs_key) PxHeapFree(_px_rofs_key, 0);
}

PxBool PxFileServer::Execute()
{
    for (PxFileBase* f = _px_regfile; f;) {
        // Taken before the step: if the file unregisters itself in _executeMain, its own link is
        // cleared and the walk would end early. A file registered during the walk goes in at the
        // head and is first stepped by the next Execute.
        PxFileBase* next = f->_px_next;
        f->_executeMain();
        f = next;
    }
    return PX_TRUE;
}

// Closes at most one file per call. Busy files, and those whose _closeFile returns false, are
// passed over; a false result means that nothing was closed.
PxBool PxFileServer::CloseAnyFile()
{
    for (PxFileBase* f = _px_regfile; f; f = f->_px_next) {
        if (!f->CheckBusy() && f->_closeFile()) return PX_TRUE;
    }
    return PX_FALSE;
}

PxBool PxFileServer::SetRofsScrambleKey(const char* key)
{
    // The old key goes first, so a failed allocation below leaves the server with no key rather
    // than the previous one. A null key just clears it.
    if (_px_rofs_key) PxHeapFree(_px_rofs_key, 0);
    _px_rofs_key = nullptr;
    if (!key) return PX_TRUE;
    const size_t size = strlen(key) + 1;
    _px_rofs_key = AllocName(size);
    if (!_px_rofs_key) return PX_FALSE;
    PxMemCopy(_px_rofs_key, key, size);
    return PX_TRUE;
}

// Constant-time insert at the head. The file must not be in the list already: nothing checks for
// it, and linking it twice would make the list loop.
void PxFileServer::RegisterFile(PxFileBase* file)
{
    file->_px_prev = nullptr;
    file->_px_next = _px_regfile;
    if (_px_regfile) _px_regfile->_px_prev = file;
    _px_regfile = file;
}

void PxFileServer::UnRegisterFile(PxFileBase* file)
{
    // A null _px_prev means either the head or a file that is not listed; the comparison with the
    // head tells them apart, so an unlisted file with null links changes nothing.
    if (file->_px_prev) file->_px_prev->_px_next = file->_px_next;
    else if (_px_regfile == file) _px_regfile = file->_px_next;
    if (file->_px_next) file->_px_next->_px_prev = file->_px_prev;
    // Cleared links make a second call for the same file do nothing.
    file->_px_next = file->_px_prev = nullptr;
}

PxBool PxFileServer::MakeAssignLetter(char* dst, const char* src) const
{
    size_t n = strlen(src);
    // Drops one final '+', so "data+" and "data" both become "DATA". The length limit applies to
    // what remains, which is why dst needs 17 bytes for 16 characters. Only ASCII letters are
    // raised.
    if (n > 0 && src[n - 1] == '+') --n;
    if (n > PXFS_LETTER_MAX) {
        dst[0] = '\0';
        return PX_FALSE;
    }
    for (size_t i = 0; i < n; ++i) {
        const char c = src[i];
        dst[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    dst[n] = '\0';
    return PX_TRUE;
}

// Linear search by the normalised letter. prev receives the record before the match, for
// unlinking; it is null when the match is the head or when there is none.
PxFileDeviceAssign* PxFileServer::_find(const char* letter, PxFileDeviceAssign** prev) const
{
    char made[PXFS_LETTER_MAX + 1];
    if (prev) *prev = nullptr;
    if (!MakeAssignLetter(made, letter)) return nullptr;
    PxFileDeviceAssign* before = nullptr;
    for (PxFileDeviceAssign* a = _px_assign; a; before = a, a = a->_next) {
        if (strcmp(a->_letter, made) == 0) {
            if (prev) *prev = before;
            return a;
        }
    }
    return nullptr;
}

const PxFileDeviceAssign* PxFileServer::_checkedFind(const char* letter) const
{
    // The '+' counts here, unlike in _find: sixteen characters followed by '+' make 17 and are
    // refused.
    if (strlen(letter) > PXFS_LETTER_MAX) {
        PxErrorPrint("assign letter is too long.");
        return nullptr;
    }
    const PxFileDeviceAssign* a = _find(letter, nullptr);
    if (!a) PxErrorPrint("assign is not found.");
    return a;
}

PxBool PxFileServer::Assign(const char* letter, PxSint32 device, const char* base, PxSint32 type)
{
    const size_t length = strlen(letter);
    if (length > PXFS_LETTER_MAX) {
        PxErrorPrint("assign letter is too long.");
        return PX_FALSE;
    }
    // The '+' is mandatory when assigning, and the size calculation below relies on it. Lookups
    // accept the letter with or without it.
    if (length == 0 || letter[length - 1] != '+') {
        PxErrorPrint("Illegal letter delimitation.");
        return PX_FALSE;
    }
    if (!IsValidDevice(device)) {
        PxErrorPrint("illegal device type.");
        return PX_FALSE;
    }
    // A memory assign has no base directory, so its base is dropped unless the type is ROFS. A
    // null base counts as empty.
    const char* source = (device == PXFS_DEVICE_MEMORY && type != PXFS_TYPE_ROFS) || !base ? "" : base;
    const size_t prefixSize = strlen(source) + 1;
    // One block holds everything, so one free releases it. length needs no extra byte, because the
    // dropped '+' makes room for the terminator: "data+" takes 5 bytes, as does "DATA" with its
    // end.
    auto* record = static_cast<PxFileDeviceAssign*>(PxHeapAlloc(sizeof(PxFileDeviceAssign) + length + prefixSize, 0));
    if (!record) {
        PxErrorPrint("assign allocation error.");
        return PX_FALSE;
    }
    record->_letter = reinterpret_cast<char*>(record + 1);
    record->_prefix = record->_letter + length;
    record->_device = device;
    record->_type = type;
    record->_next = nullptr;
    MakeAssignLetter(record->_letter, letter);
    size_t n = 0;
    for (const char* s = source; *s; ++s) record->_prefix[n++] = *s == '\\' ? '/' : *s;
    // Removes a single final separator, since SetFilename puts its own between prefix and path:
    // "d:\work\" is stored as "d:/work", and "/" as an empty prefix.
    if (n > 0 && record->_prefix[n - 1] == '/') --n;
    record->_prefix[n] = '\0';

    PxFileDeviceAssign* prev = nullptr;
    // The table is touched only now that the record is complete, so every refusal above leaves an
    // existing assign in force.
    PxFileDeviceAssign* old = _find(letter, &prev);
    bool rofs = type == PXFS_TYPE_ROFS;
    if (old) {
        PxErrorPrint("assign already exists, replacing.");
        // The new record takes the old one's place in the list. Pointers to the old record or its
        // strings end with the free below, so its type is read first.
        record->_next = old->_next;
        if (prev) prev->_next = record;
        else _px_assign = record;
        rofs = rofs || old->_type == PXFS_TYPE_ROFS;
        PxHeapFree(old, 0);
    } else {
        // Walks the links themselves, so an empty table needs no special case. New letters go to
        // the end.
        PxFileDeviceAssign** link = &_px_assign;
        while (*link) link = &(*link)->_next;
        *link = record;
    }
    if (rofs) RofsNotSupported("PxFileServer::Assign(): ROFS is not support yet...");
    PxErrorPrint("assigned: %s as %s.", record->_letter, DeviceName(device));
    return PX_TRUE;
}

PxBool PxFileServer::Unassign(const char* letter)
{
    if (strlen(letter) > PXFS_LETTER_MAX) {
        PxErrorPrint("assign letter is too long.");
        return PX_FALSE;
    }
    PxFileDeviceAssign* prev = nullptr;
    PxFileDeviceAssign* a = _find(letter, &prev);
    if (!a) {
        PxErrorPrint("assign is not found.");
        return PX_FALSE;
    }
    // Unlinked first but freed last, because the message and the type test still read the record
    // and its strings.
    if (prev) prev->_next = a->_next;
    else _px_assign = a->_next;
    PxErrorPrint("unassigned: %s as %s.", a->_letter, a->_prefix);
    if (a->_type == PXFS_TYPE_ROFS) RofsNotSupported("PxFileServer::Unassign(): ROFS is not support yet...");
    PxHeapFree(a, 0);
    return PX_TRUE;
}

PxSint32 PxFileServer::GetAccessType(const char* letter) const
{
    const PxFileDeviceAssign* a = _find(letter, nullptr);
    // The value for an unknown letter equals PXFS_TYPE_STDIO, so this result cannot show whether
    // an assign exists.
    return a ? a->_type : 0;
}

PxSint32 PxFileServer::SetFilename(char** out, const char* dir, const char* file) const
{
    *out = nullptr;
    // Null parts count as empty strings, so the rest can use them unchecked.
    if (!dir) dir = "";
    if (!file) file = "";
    // Looks for '+' at indexes 0 to 16. A plain path of 16 characters ends at index 16 and passes;
    // one of 17 leaves plus at 17 and is refused.
    size_t plus = 0;
    while (plus <= PXFS_LETTER_MAX && dir[plus] != '\0' && dir[plus] != '+') ++plus;
    if (plus > PXFS_LETTER_MAX) return -1;   // an overlong prefix or plain path

    if (dir[plus] == '\0') {
        // The 3 extra bytes are the leading '/', the joining '/' and the terminator, so this
        // writer cannot run out and ok need not be tested.
        NameWriter w{AllocName(strlen(dir) + strlen(file) + 3), strlen(dir) + strlen(file) + 3};
        if (!w.dst) {
            PxErrorPrint("Filename allocation fail.");
            return -1;
        }
        _copyDirName(w, dir, file, true);
        *out = w.dst;
        return 0;
    }

    char letter[PXFS_LETTER_MAX + 2];
    PxMemCopy(letter, dir, plus);
    letter[plus] = '\0';
    const PxFileDeviceAssign* a = _find(letter, nullptr);
    if (!a) {
        PxErrorPrint("Assign is not found.");
        return -1;
    }
    // The path after the '+': "maps" for "data+maps".
    const char* sub = dir + plus + 1;
    size_t size;
    // Memory names get a fixed block whatever their length, so this is the case in which the
    // writer can overflow. The other sizes cover their longest result.
    if (a->_device == PXFS_DEVICE_MEMORY) size = kMemoryNameSize;
    else if (a->_type == PXFS_TYPE_ROFS) size = strlen(a->_letter) + strlen(file) + 3;
    else size = strlen(a->_prefix) + strlen(sub) + strlen(file) + 3;
    NameWriter w{AllocName(size), size};
    if (!w.dst) {
        PxErrorPrint("Filename allocation fail.");
        return -1;
    }
    // Such a name keeps the letter in place of a prefix: "rom+" with "a.bin" gives "ROM:a.bin".
    if (a->_type == PXFS_TYPE_ROFS) {
        w.Puts(a->_letter);
        w.Put(':');
        w.Puts(file);
    } else {
        // False just for ADX assigns with an empty prefix or on the memory device, whose names
        // start without '/'. Otherwise the leading '/' also joins prefix and path: prefix
        // "d:/game", "data+maps" and "a.bin" give "d:/game/maps/a.bin".
        const bool top = (a->_type != PXFS_TYPE_ADX && a->_type != PXFS_TYPE_ROFS) ||
                         (a->_prefix[0] != '\0' && a->_device != PXFS_DEVICE_MEMORY);
        w.Puts(a->_prefix);
        _copyDirName(w, sub, file, top);
    }
    if (!w.ok) {   // a memory name longer than its 32 bytes
        PxHeapFree(w.dst, 0);
        return -1;
    }
    *out = w.dst;
    // Assign admits no device with value 0 or -1, so callers can tell this from a plain path or a
    // failure.
    return a->_device;
}

// For types other than ROFS this merely confirms that the letter is assigned.
PxBool PxFileServer::VolumeChange(const char* letter)
{
    const PxFileDeviceAssign* a = _checkedFind(letter);
    if (!a) return PX_FALSE;
    if (a->_type == PXFS_TYPE_ROFS) RofsNotSupported("PxFileServer::VolumeChange(): ROFS is not support yet...");
    return PX_TRUE;
}

// Returns 0 on every path and leaves the buffer untouched; the paths differ in the message
// printed.
PxSint32 PxFileServer::DirectoryGet(const char* letter, const char*, void*, PxSint32)
{
    const PxFileDeviceAssign* a = _checkedFind(letter);
    if (!a) return 0;
    if (a->_type != PXFS_TYPE_ROFS) {
        PxErrorPrint("not rofs letter..");
        return 0;
    }
    RofsNotSupported("PxFileServer::DirectoryGet(): ROFS is not support yet...");
    return 0;
}

PxSint32 PxFileServer::DirectorySet(const char* letter, void*)
{
    const PxFileDeviceAssign* a = _checkedFind(letter);
    if (!a) return 0;
    if (a->_type != PXFS_TYPE_ROFS) {
        PxErrorPrint("not rofs letter.");
        return 0;
    }
    RofsNotSupported("PxFileServer::DirectorySet(): ROFS is not support yet...");
    return 0;
}

// ---- C interface -------------------------------------------------------------------------
namespace {

// Gives the C functions one place for the missing-server message. They turn null into their own
// failure value: false, 0 or -1.
PxFileServer* Current()
{
    if (!_current_server) PxErrorPrint("fileserver does not exist.");
    return _current_server;
}

}  // namespace

PxBool PxFileServerInitLibrary()
{
    // Forgets the pointer without deleting a server, so this belongs before PxFileServerInit, not
    // after it.
    _current_server = nullptr;
    return PX_TRUE;
}

// Deletes nothing; PxFileServerFinish must have ended the server.
PxBool PxFileServerFinishLibrary() { return PX_TRUE; }

PxBool PxFileServerInit()
{
    // A second start is refused and the running server keeps its assigns and files.
    if (_current_server) {
        PxErrorPrint("fileserver already exists.");
        return PX_FALSE;
    }
    _current_server = new PxFileServer();
    return PX_TRUE;
}

PxBool PxFileServerFinish()
{
    PxFileServer* s = Current();
    if (!s) return PX_FALSE;
    delete s;
    _current_server = nullptr;
    return PX_TRUE;
}

// Prints nothing when there is no server, unlike Current; the caller has to test for null.
PxFileServer* PxFileServerGetCurrent() { return _current_server; }

PxBool PxFileServerExecute()
{
    PxFileServer* s = Current();
    return s ? s->Execute() : PX_FALSE;
}

PxBool PxFileServerAssign(const char* letter, PxSint32 device, const char* base, PxSint32 type)
{
    PxFileServer* s = Current();
    return s ? s->Assign(letter, device, base, type) : PX_FALSE;
}

PxBool PxFileServerUnassign(const char* letter)
{
    PxFileServer* s = Current();
    return s ? s->Unassign(letter) : PX_FALSE;
}

PxSint32 PxFileServerCreateDirectName(char** out, const char* dir, const char* file)
{
    PxFileServer* s = Current();
    if (!s) {
        *out = nullptr;
        // With *out nulled above, a caller sees the same outcome as when SetFilename fails.
        return -1;
    }
    return s->SetFilename(out, dir, file);
}

PxBool PxFileServerSetRofsScrambleKey(const char* key)
{
    PxFileServer* s = Current();
    return s ? s->SetRofsScrambleKey(key) : PX_FALSE;
}

PxBool PxFileServerVolumeChange(const char* letter)
{
    PxFileServer* s = Current();
    return s ? s->VolumeChange(letter) : PX_FALSE;
}

PxSint32 PxFileServerDirectoryGet(const char* letter, const char* dir, void* buffer, PxSint32 count)
{
    PxFileServer* s = Current();
    return s ? s->DirectoryGet(letter, dir, buffer, count) : 0;
}

PxSint32 PxFileServerDirectorySet(const char* letter, void* buffer)
{
    PxFileServer* s = Current();
    return s ? s->DirectorySet(letter, buffer) : 0;
}
