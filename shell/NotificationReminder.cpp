/*
 * Makes the reminder class known as an asset named "NotificationReminder".
 */
#include "shell/NotificationReminder.h"

VERMELO_ASSET(NotificationReminder, "NotificationReminder");
