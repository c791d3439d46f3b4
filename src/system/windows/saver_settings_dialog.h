// The settings dialog's resource numbers, shared by its script and its code.
#define TALVO_SETTINGS_DIALOG 100
#define TALVO_PACE_LIST 101
