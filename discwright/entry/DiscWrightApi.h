/* DiscWright.dll as the editor sees it: the exported operations of the entry object,
 * the messages exchanged with the editor's main window and the records they carry.
 *
 * Only plain data crosses the boundary: each module has its own C++ runtime and heap,
 * so no C++ object, exception or standard-library type goes through these functions,
 * and memory is freed by the module that allocated it. Window handles, WPARAM, LPARAM
 * and results stay pointer-sized on both widths. Every export catches everything and
 * answers 0 (or does nothing) on failure. User-interface thread only.
 *
 * The editor binds the exports by name (LoadLibraryA + GetProcAddress); names and
 * ordinals are fixed in DiscWright.def. */
#ifndef DISCWRIGHT_API_H
#define DISCWRIGHT_API_H

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define DW_STATIC_ASSERT static_assert
#else
#define DW_STATIC_ASSERT _Static_assert
#endif

/* Storage for one entry object, owned by the editor: construct it before any other
 * operation, destruct it before FreeLibrary. */
typedef struct LibraryEntry {
  void* opaque;
} LibraryEntry;
DW_STATIC_ASSERT(sizeof(LibraryEntry) == sizeof(void*), "LibraryEntry is one pointer");

/* A title's media profile, opaque to the editor: made and deleted by DiscWright. */
#ifdef __cplusplus
class MediaProfile;
#else
typedef struct MediaProfile MediaProfile;
#endif

/* Message numbers between DiscWright's sheet and the editor's main window. */
enum {
  DW_MSG_PAGE = 1224,        /* page → sheet */
  DW_MSG_JOB = 1524,         /* output page's job engine → sheet */
  DW_MSG_TITLE_LIST = 1624,  /* title list pane → sheet */
  DW_MSG_HOST_QUERY = 2025,  /* sheet → editor: wParam query code, lParam buffer */
  DW_MSG_HOST_RECORD = 2026, /* sheet → editor: wParam code, lParam record */
  DW_MSG_HOST_FORWARD = 2027, /* sheet → editor: a 2030/75 or /76 passed on */
  DW_MSG_SHEET = 2030        /* pages or editor → sheet, and sheet → editor */
};

/* Codes of the messages above that the editor receives or sends. */
enum {
  DW_CODE_SHEET_CLOSED = 55,  /* 2030 → editor; also 2030 → sheet: may it close? */
  DW_CODE_JOB_STARTED = 62,
  DW_CODE_JOB_ENDED = 63,
  DW_CODE_USER_MOVE = 64,
  DW_CODE_CLEAR_USER_MOVE = 65,
  DW_CODE_CAPTION_BUTTONS = 66,
  DW_CODE_SHEET_ACTIVE = 68,
  DW_CODE_PREPARED_FILE = 71, /* 2025: 512-byte buffer for the prepared file's path */
  DW_CODE_EXPAND_LIST = 72,
  DW_CODE_ADD_FILES = 73,     /* HGLOBAL file-list block, owned by the sender */
  DW_CODE_REFRESH_MARK = 74,
  DW_CODE_FILE_IN_USE = 75,   /* 2030 → editor: 260-byte path; also 2027/75 */
  DW_CODE_FORWARD_76 = 76,
  DW_CODE_EXTRA_TYPE_1 = 77,  /* 2030 → editor: lParam 0 asks, HostRequest* writes */
  DW_CODE_EXTRA_TYPE_2 = 97,
  DW_CODE_FILL_PROFILE = 98,  /* 2030 → sheet: MediaProfile* to fill */
  DW_CODE_CAPTION_TEXT = 111,
  DW_CODE_PRODUCED_FILE = 21  /* 2026: ProducedFileBlock* */
};

/* Command the sheet posts to itself to start writing the current title. */
enum { DW_COMMAND_START_WRITING = 2008 };

/* Sizes of the buffers the sheet hands the editor. */
enum { DW_PREPARED_FILE_BUFFER = 512, DW_FILE_IN_USE_BUFFER = 260 };

/* The editor's request to write a project to one of its own output types; valid only
 * during the synchronous 2030/77 or 2030/97 send that carries it. */
typedef struct HostRequest {
  char* sourcePath;
  char* outputPath;
  int32_t rangeOption; /* 1: only the range marked in the project */
} HostRequest;
DW_STATIC_ASSERT(offsetof(HostRequest, outputPath) == sizeof(void*), "HostRequest layout");
#if defined(_WIN64)
DW_STATIC_ASSERT(sizeof(HostRequest) == 24 && offsetof(HostRequest, rangeOption) == 16,
                 "HostRequest layout (64-bit)");
#else
DW_STATIC_ASSERT(sizeof(HostRequest) == 12 && offsetof(HostRequest, rangeOption) == 8,
                 "HostRequest layout (32-bit)");
#endif

/* Message 2026 code 21: one produced file. The same 596 bytes on both widths. */
#pragma pack(push, 4)
typedef struct ProducedFileRecord {
  int32_t size;       /* 592 */
  int32_t zero;
  char path[548];     /* NUL-terminated, rest zero */
  int32_t minusOne1;  /* -1 */
  int32_t minusOne2;  /* -1 */
  int32_t zero2;
  double frameRate;   /* 30000/1001 */
  uint8_t reserved[16];
} ProducedFileRecord;
typedef struct ProducedFileBlock {
  int32_t count; /* 1 */
  ProducedFileRecord record;
} ProducedFileBlock;
#pragma pack(pop)
DW_STATIC_ASSERT(sizeof(ProducedFileRecord) == 592, "ProducedFileRecord size");
DW_STATIC_ASSERT(offsetof(ProducedFileRecord, minusOne1) == 556, "ProducedFileRecord layout");
DW_STATIC_ASSERT(offsetof(ProducedFileRecord, frameRate) == 568, "ProducedFileRecord layout");
DW_STATIC_ASSERT(sizeof(ProducedFileBlock) == 596, "ProducedFileBlock size");
DW_STATIC_ASSERT(offsetof(ProducedFileBlock, record) + offsetof(ProducedFileRecord, frameRate) == 572,
                 "ProducedFileBlock layout");

/* The exports, in ordinal order (DiscWright.def). X(ordinal, result, name, parameters). */
#define DISCWRIGHT_EXPORTS(X)                                                              \
  X(1, void, LibraryEntry_Construct, (LibraryEntry * self))                                 \
  X(2, void, LibraryEntry_Destruct, (LibraryEntry * self))                                  \
  X(3, int, LibraryEntry_Open,                                                             \
    (LibraryEntry * self, HWND parent, int show, const POINT* position, const char* project)) \
  X(4, LRESULT, LibraryEntry_SendToSheet,                                                  \
    (LibraryEntry * self, UINT message, WPARAM wParam, LPARAM lParam))                      \
  X(5, void, LibraryEntry_PlaceSheet,                                                      \
    (LibraryEntry * self, HWND after, int x, int y, int cx, int cy, UINT flags))            \
  X(6, void, LibraryEntry_ShowSheet, (LibraryEntry * self, int command))                    \
  X(7, int, LibraryEntry_IsSheetVisible, (LibraryEntry * self))                             \
  X(8, void, LibraryEntry_SetHostWindow, (LibraryEntry * self, HWND hostWindow))            \
  X(9, int, LibraryEntry_IsJobRunning, (LibraryEntry * self))                               \
  X(10, int, LibraryEntry_StopJob, (LibraryEntry * self))                                   \
  X(11, int, LibraryEntry_ExportProject, (LibraryEntry * self, const char* project))        \
  X(12, int, LibraryEntry_ExportProjectTo,                                                 \
    (LibraryEntry * self, const char* project, const char* output))                         \
  X(13, int, LibraryEntry_ApplyProfile, (LibraryEntry * self, const MediaProfile* profile))  \
  X(14, void, LibraryEntry_ReadRange,                                                      \
    (LibraryEntry * self, MediaProfile * profile, const char* project, int set))            \
  X(15, void*, LibraryEntry_GetSheet, (LibraryEntry * self))                                \
  X(16, MediaProfile*, DiscWright_NewProfile, (void))                                       \
  X(17, void, DiscWright_DeleteProfile, (MediaProfile * profile))

#ifdef __cplusplus
extern "C" {
#endif

/* Declarations for DiscWright itself (exported through DiscWright.def alone), and
 * function-pointer types for the editor, which binds by name: PFN_LibraryEntry_Open... */
#define DW_DECLARE(ordinal, result, name, params) \
  result __cdecl name params;                      \
  typedef result(__cdecl* PFN_##name) params;
DISCWRIGHT_EXPORTS(DW_DECLARE)
#undef DW_DECLARE

#ifdef __cplusplus
}
#endif

#endif /* DISCWRIGHT_API_H */
