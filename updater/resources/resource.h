// Resource ids of Patchling: dialogs, controls, texts, the icon.
#pragma once

#define IDD_UPDATE 102
#define IDD_COPY 103
#define IDI_PATCHLING 128

// Controls of the main window (dialog 102) and the copying window (dialog 103).
#define IDC_BUTTON1 1
#define IDC_CLOSE 2
#define IDC_HELPBUTTON 3
#define IDC_STATUS 1000
#define IDC_PROGRESS 1001
#define IDC_TEXTBOX 1002
#define IDC_HINT 1003
#define IDC_TIMELABEL 1004
#define IDC_SIZELINE 1005

// Texts of the string table.
#define IDS_ABORT 102
#define IDS_DOWNLOAD 103
#define IDS_CHECK 104
#define IDS_UP_TO_DATE 105
#define IDS_NEWER_VERSION 106
#define IDS_DOWNLOADED 107
#define IDS_ABORTED 108
#define IDS_CANNOT_CONNECT 109
#define IDS_UPDATE_FAILED 110
#define IDS_CANNOT_SAVE 111
#define IDS_INSTALLED 113
#define IDS_WINDOW_SIZE 114
#define IDS_FONT_FACE 115
#define IDS_FONT_HEIGHT 116
#define IDS_CHECKING 117
#define IDS_DOWNLOADING 118
#define IDS_ALL_DOWNLOADED 119
#define IDS_DOWNLOAD_PAGE 120
#define IDS_SPEED 121
#define IDS_CANCEL_QUESTION 122
#define IDS_QUESTION_CAPTION 123
#define IDS_HINT_DOWNLOAD 124
#define IDS_HINT_RETRY 125
#define IDS_HINT_DOWNLOAD_AGAIN 126
#define IDS_RETRY 127
#define IDS_HELP 128
#define IDS_CLOSE 129
#define IDS_INSTALL_FAILED_CAPTION 130
#define IDS_INSTALL_FAILED 131
#define IDS_REMAINING 132
#define IDS_STAGE_DISCARDED 133
