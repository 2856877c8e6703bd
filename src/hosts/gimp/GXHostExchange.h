#pragma once

/* The exchange file as a host writes it and reads the answer back (the program's side is
 * src/editor/core/GXExchangeFile). Plain C with GLib, for the host plug-ins. All numbers are
 * 32-bit little-endian:
 *   0 "PSPF"   4 header size (32)   8 version (3)   12, 16 reserved (0)
 *   20 width   24 height   28 row stride   32 bytes per pixel   36 rows, top first
 * Each pixel starts with its red, green and blue bytes; any further bytes are unused. */

#include <glib.h>

G_BEGIN_DECLS

/* Writes Width x Height pixels of 3 bytes (red, green, blue; rows of Width * 3 bytes, no
 * padding) into a new file FileName, rows padded to 4 bytes. FALSE with Error set on failure. */
gboolean GXHostWriteExchange(const gchar* FileName, const guint8* Rgb, gint Width, gint Height,
                             GError** Error);

/* Reads the answer in FileName, which must hold a picture of exactly Width x Height, into Rgb
 * (Width * Height * 3 bytes, as GXHostWriteExchange takes them). Every field and the file's
 * length are checked before a pixel is used; on failure Rgb is left as it was and Error says
 * why in one line. */
gboolean GXHostReadExchange(const gchar* FileName, guint8* Rgb, gint Width, gint Height,
                            GError** Error);

G_END_DECLS
