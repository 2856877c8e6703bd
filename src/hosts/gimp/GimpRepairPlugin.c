/* The image editor's plug-in that hands the active drawable to the program through an exchange
 * file and takes the repaired pixels back: Filters > Enhance > Repair in Lumivex... */

#include "hosts/gimp/GXHostExchange.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <libgimp/gimp.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

/* The name that Query registers and that Run checks before doing anything. */
#define PROCEDURE "plug-in-lumivex-repair"

/* What the program's exit status means for the host. */
enum { kExitCancelled = 255 };

static void Query(void);
static void Run(const gchar* Name, gint ParamCount, const GimpParam* Params, gint* ReturnCount,
                GimpParam** Returns);

/* The entry table for libgimp: no init or quit handlers, Query to register the procedure and Run
   to carry it out; MAIN() defines the program's main around it. */
const GimpPlugInInfo PLUG_IN_INFO = {NULL, NULL, Query, Run};

MAIN()

static void Query(void) {
    static const GimpParamDef arguments[] = {
        {GIMP_PDB_INT32, "run-mode",
         "The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }"},
        {GIMP_PDB_IMAGE, "image", "Input image"},
        {GIMP_PDB_DRAWABLE, "drawable", "Input drawable"},
    };
    /* Registers the procedure for RGB and grey drawables, with or without alpha, taking the three
       arguments above and returning no values of its own. */
    gimp_install_procedure(
        PROCEDURE, "Repair the drawable in Lumivex",
        "Opens the active layer in Lumivex. OK there takes the repaired picture back into the "
        "layer as one undo step, inside the selection only; Cancel leaves the layer unchanged. "
        "The program started is $LUMIVEX_PROGRAM when set, else lumivex of the plug-in's own "
        "installation, else lumivex on the PATH.",
        "The Lumivex developers", "The Lumivex developers", "2026", "Repair in _Lumivex...",
        "RGB*, GRAY*", GIMP_PLUGIN, G_N_ELEMENTS(arguments), 0, arguments, NULL);
    gimp_plugin_menu_register(PROCEDURE, "<Image>/Filters/Enhance");
}

/* The program to start: the environment's choice, the one installed with this plug-in
 * (PREFIX/lib/gimp/2.0/plug-ins/lumivex-repair/lumivex-repair -> PREFIX/bin/lumivex), or the
 * PATH's. NULL when there is none. */
static gchar* FindProgram(void) {
    /* An empty LUMIVEX_PROGRAM counts as unset; a set one that is not an executable file gives
       NULL without trying the other places. */
    const gchar* chosen = g_getenv("LUMIVEX_PROGRAM");
    if (chosen && *chosen)
        return g_file_test(chosen, G_FILE_TEST_IS_EXECUTABLE) &&
                       !g_file_test(chosen, G_FILE_TEST_IS_DIR)
                   ? g_strdup(chosen)
                   : NULL;
    /* The plug-in's own executable path, read through /proc; when it can't be read, the search
       goes straight to PATH. */
    gchar* self = g_file_read_link("/proc/self/exe", NULL);
    if (self) {
        gchar* prefix = self;
        /* Six parent steps lead from the plug-in's installed executable (prefix, lib, the host's
           folders, plug-ins, its own folder, itself) back to the prefix. */
        for (int i = 0; i < 6; ++i) {
            gchar* up = g_path_get_dirname(prefix);
            g_free(prefix);
            prefix = up;
        }
        gchar* beside = g_build_filename(prefix, "bin", "lumivex", NULL);
        g_free(prefix);
        if (g_file_test(beside, G_FILE_TEST_IS_EXECUTABLE))
            return beside;
        g_free(beside);
    }
    /* NULL when the program is not on PATH either; the caller frees the string returned. */
    return g_find_program_in_path("lumivex");
}

/* Removes the private folder and whatever the program left in it (no sub-folders are made). */
static void RemoveFolder(const gchar* Folder) {
    /* Only entries directly inside the folder are unlinked; g_rmdir fails, leaving the folder, if
       anything remains in it. */
    GDir* dir = g_dir_open(Folder, 0, NULL);
    if (dir) {
        const gchar* name;
        while ((name = g_dir_read_name(dir)) != NULL) {
            gchar* path = g_build_filename(Folder, name, NULL);
            g_unlink(path);
            g_free(path);
        }
        g_dir_close(dir);
    }
    g_rmdir(Folder);
}

typedef struct {
    /* Shared between RunProgram and ChildExited: the loop to stop and the raw wait status to
       decode. */
    GMainLoop* Loop;
    gint Status;
} TWait;

static void ChildExited(GPid Pid, gint Status, gpointer Data) {
    TWait* wait = Data;
    wait->Status = Status;
    /* Releases the process handle once the child watch has collected its status. */
    g_spawn_close_pid(Pid);
    g_main_loop_quit(wait->Loop);
}

static gboolean Pulse(gpointer Data) {
    (void)Data;
    /* G_SOURCE_CONTINUE keeps the bar pulsing every 100 ms until RunProgram removes this source. */
    gimp_progress_pulse();
    return G_SOURCE_CONTINUE;
}

/* Starts Program on FileName and waits for it while the editor goes on (this is a process of
 * its own; the progress bar pulses). TRUE when it ended with OK (status 0); otherwise Error says
 * how it ended, with Cancelled set for the user's Cancel. */
static gboolean RunProgram(const gchar* Program, const gchar* FileName, gboolean* Cancelled,
                           GError** Error) {
    gchar* argv[] = {(gchar*)Program, (gchar*)FileName, NULL};
    GPid pid;
    *Cancelled = FALSE;
    /* G_SPAWN_DO_NOT_REAP_CHILD is needed so g_child_watch_add can collect the status; on a spawn
       failure GLib has set Error and Cancelled stays FALSE. */
    if (!g_spawn_async(NULL, argv, NULL, G_SPAWN_DO_NOT_REAP_CHILD, NULL, NULL, &pid, Error))
        return FALSE;
    TWait wait = {g_main_loop_new(NULL, FALSE), 0};
    /* The watch and the timer must be attached before the loop runs; ChildExited quits the loop
       once the child has ended. */
    g_child_watch_add(pid, ChildExited, &wait);
    const guint pulse = g_timeout_add(100, Pulse, NULL);
    g_main_loop_run(wait.Loop);
    g_source_remove(pulse);
    g_main_loop_unref(wait.Loop);

    /* Status 0 means OK and kExitCancelled (255) means Cancel; any other exit status or a signal
       becomes an error that names the program. */
    if (WIFEXITED(wait.Status) && WEXITSTATUS(wait.Status) == 0)
        return TRUE;
    if (WIFEXITED(wait.Status) && WEXITSTATUS(wait.Status) == kExitCancelled) {
        *Cancelled = TRUE;
        g_set_error(Error, G_SPAWN_ERROR, G_SPAWN_ERROR_FAILED,
                    "Lumivex was closed with Cancel: the layer is unchanged");
    } else if (WIFSIGNALED(wait.Status))
        g_set_error(Error, G_SPAWN_ERROR, G_SPAWN_ERROR_FAILED,
                    "%s ended by signal %d (%s): the layer is unchanged", Program,
                    WTERMSIG(wait.Status), g_strsignal(WTERMSIG(wait.Status)));
    else
        g_set_error(Error, G_SPAWN_ERROR, G_SPAWN_ERROR_FAILED,
                    "%s ended with status %d: the layer is unchanged", Program,
                    WIFEXITED(wait.Status) ? WEXITSTATUS(wait.Status) : -1);
    return FALSE;
}

/* Puts the answer into the drawable inside the selection, through the shadow buffer, as one
 * undo step (none when nothing changed there). A pixel whose 8-bit colour came back as it was sent
 * keeps its value at the drawable's own precision; alpha is never touched. */
static gboolean TakeAnswer(gint32 Image, gint32 Drawable, const guint8* Sent, const guint8* Answer,
                           gint Width, GError** Error) {
    gint x0, y0, w, h;
    /* When the selection misses the drawable there is nothing to write, and that counts as
       success. */
    if (!gimp_drawable_mask_intersect(Drawable, &x0, &y0, &w, &h))
        return TRUE;
    /* Pixels are kept in the drawable's own format, and the new colours go in through a float RGBA
       working copy. */
    const Babl* own = gimp_drawable_get_format(Drawable);
    const Babl* work = babl_format("R'G'B'A float");
    const gint ownBytes = babl_format_get_bytes_per_pixel(own);
    const gsize count = (gsize)w * (gsize)h;
    /* original holds the untouched pixels, colours the float copy to overwrite, and result the
       conversion back into the drawable's format. */
    guint8* original = g_try_malloc(count * ownBytes);
    gfloat* colours = g_try_malloc(count * 4 * sizeof(gfloat));
    guint8* result = g_try_malloc(count * ownBytes);
    if (!original || !colours || !result) {
        g_free(original);
        g_free(colours);
        g_free(result);
        g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_NOMEM,
                    "There is not enough memory to take the repaired picture back");
        return FALSE;
    }
    GeglBuffer* buffer = gimp_drawable_get_buffer(Drawable);
    GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(Drawable);
    const GeglRectangle rect = {x0, y0, w, h};
    gegl_buffer_get(buffer, &rect, 1.0, own, original, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    /* The same rectangle is read twice: once unchanged, to restore pixels and alpha later, and
       once as float, where only red, green and blue are replaced. */
    gegl_buffer_get(buffer, &rect, 1.0, work, colours, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    for (gint y = 0; y < h; ++y)
        for (gint x = 0; x < w; ++x) {
            /* Sent and Answer cover the whole drawable, so the index uses drawable coordinates: x0
               2, y0 1, Width 10 and x = y = 0 give (1 * 10 + 2) * 3 = 36. */
            const gsize at = ((gsize)(y0 + y) * Width + (gsize)(x0 + x)) * 3;
            gfloat* c = colours + ((gsize)y * w + x) * 4;
            for (int i = 0; i < 3; ++i)
                c[i] = Answer[at + i] / 255.0f;
        }
    /* Converts the whole float block back into the drawable's own format, which also turns the
       colours into grey for a grey layer. */
    babl_process(babl_fish(work, own), colours, result, (long)count);
    /* Alpha is the last component; through float a 32-bit or double alpha would not come back
     * exactly, so its bytes are copied. */
    const gint alphaBytes =
        babl_format_has_alpha(own) ? ownBytes / babl_format_get_n_components(own) : 0;
    gsize changed = 0;
    for (gint y = 0; y < h; ++y)
        for (gint x = 0; x < w; ++x) {
            const gsize at = ((gsize)(y0 + y) * Width + (gsize)(x0 + x)) * 3;
            const gsize i = (gsize)y * w + x;
            /* A colour that came back as sent restores the whole original pixel, so a
               high-precision layer loses nothing where nothing was repaired; a changed pixel keeps
               its converted colour but gets its original alpha bytes back. */
            if (memcmp(Sent + at, Answer + at, 3) == 0) {
                memcpy(result + i * ownBytes, original + i * ownBytes, ownBytes);
            } else {
                memcpy(result + (i + 1) * ownBytes - alphaBytes,
                       original + (i + 1) * ownBytes - alphaBytes, alphaBytes);
                ++changed;
            }
        }
    if (changed > 0) {
        /* Written to the shadow buffer only; the drawable itself changes when the shadow is merged
           below. */
        gegl_buffer_set(shadow, &rect, 0, own, result, GEGL_AUTO_ROWSTRIDE);
        gegl_buffer_flush(shadow);
    }
    g_object_unref(shadow);
    g_object_unref(buffer);
    g_free(original);
    g_free(colours);
    g_free(result);
    /* Nothing changed inside the selection: no undo step, and the image stays clean. */
    if (changed == 0)
        return TRUE;

    /* The group wraps the merge (its TRUE asks for an undo step) so the repair is one undo step;
       the update then redraws only the affected rectangle. */
    gimp_image_undo_group_start(Image);
    gimp_drawable_merge_shadow(Drawable, TRUE);
    gimp_drawable_update(Drawable, x0, y0, w, h);
    gimp_image_undo_group_end(Image);
    return TRUE;
}

/* The whole round trip. GIMP_PDB_SUCCESS, or the status to return with Error set. */
static GimpPDBStatusType Repair(gint32 Image, gint32 Drawable, GError** Error) {
    if (!gimp_drawable_is_rgb(Drawable) && !gimp_drawable_is_gray(Drawable)) {
        g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                    "Only RGB and greyscale layers can be repaired in Lumivex");
        return GIMP_PDB_EXECUTION_ERROR;
    }
    if (gimp_item_is_group(Drawable)) {
        g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                    "A layer group can't be repaired: choose one of its layers");
        return GIMP_PDB_EXECUTION_ERROR;
    }
    gint x0, y0, w, h;
    /* Checked before anything is started, so the program is never opened for a selection that
       misses the layer. */
    if (!gimp_drawable_mask_intersect(Drawable, &x0, &y0, &w, &h)) {
        g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
                    "The selection does not cover any of the layer: nothing to repair");
        return GIMP_PDB_EXECUTION_ERROR;
    }
    gchar* program = FindProgram();
    if (!program) {
        /* FindProgram returns NULL in both cases, so the environment is read again to tell a bad
           LUMIVEX_PROGRAM from nothing found. */
        const gchar* chosen = g_getenv("LUMIVEX_PROGRAM");
        if (chosen && *chosen)
            g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_NOENT,
                        "LUMIVEX_PROGRAM names %s, which is no program that can be started",
                        chosen);
        else
            g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_NOENT,
                        "Lumivex can't be found: it is neither installed beside this plug-in "
                        "nor on the PATH (set LUMIVEX_PROGRAM to the program to use)");
        return GIMP_PDB_EXECUTION_ERROR;
    }

    const gint width = gimp_drawable_width(Drawable);
    const gint height = gimp_drawable_height(Drawable);
    /* The whole drawable is sent, not only the selection, at 3 bytes per pixel as the exchange
       file takes them. */
    const gsize bytes = (gsize)width * (gsize)height * 3;
    guint8* sent = g_try_malloc(bytes);
    guint8* answer = g_try_malloc(bytes);
    /* Starts as an execution error, so every jump to done before success returns one. */
    GimpPDBStatusType status = GIMP_PDB_EXECUTION_ERROR;
    gchar* folder = NULL;
    gchar* file = NULL;
    if (!sent || !answer) {
        g_set_error(Error, G_FILE_ERROR, G_FILE_ERROR_NOMEM,
                    "There is not enough memory to hand the layer to Lumivex");
        goto done;
    }
    /* g_mkdtemp_full replaces the XXXXXX and creates the folder with mode 0700. */
    folder = g_build_filename(g_get_tmp_dir(), "lumivex-XXXXXX", NULL);
    if (!g_mkdtemp_full(folder, 0700)) {
        g_set_error(Error, G_FILE_ERROR, g_file_error_from_errno(errno),
                    "Can't make a temporary folder in %s: %s", g_get_tmp_dir(), g_strerror(errno));
        g_free(folder);
        folder = NULL;
        goto done;
    }
    file = g_build_filename(folder, "layer.pspf", NULL);

    GeglBuffer* buffer = gimp_drawable_get_buffer(Drawable);
    const GeglRectangle whole = {0, 0, width, height};
    /* The R'G'B' u8 format turns any RGB or grey drawable into packed 8-bit colour without alpha;
       sent is kept so the answer can be compared with it later. */
    gegl_buffer_get(buffer, &whole, 1.0, babl_format("R'G'B' u8"), sent, GEGL_AUTO_ROWSTRIDE,
                    GEGL_ABYSS_NONE);
    g_object_unref(buffer);
    if (!GXHostWriteExchange(file, sent, width, height, Error))
        goto done;

    gimp_progress_init("Repairing in Lumivex...");
    gboolean cancelled = FALSE;
    /* gimp_progress_init must come first, because RunProgram's timer pulses the bar while the
       program runs. */
    const gboolean ok = RunProgram(program, file, &cancelled, Error);
    gimp_progress_end();
    if (!ok) {
        status = cancelled ? GIMP_PDB_CANCEL : GIMP_PDB_EXECUTION_ERROR;
        goto done;
    }
    if (!GXHostReadExchange(file, answer, width, height, Error))
        goto done;
    /* TakeAnswer returns FALSE only when memory runs out. */
    if (TakeAnswer(Image, Drawable, sent, answer, width, Error))
        status = GIMP_PDB_SUCCESS;

done:
    /* Removing the folder also removes the exchange file and anything the program left beside it,
       on every path after the folder was made. */
    if (folder)
        RemoveFolder(folder);
    g_free(file);
    g_free(folder);
    g_free(sent);
    g_free(answer);
    g_free(program);
    return status;
}

static void Run(const gchar* Name, gint ParamCount, const GimpParam* Params, gint* ReturnCount,
                GimpParam** Returns) {
    /* Static so the array outlives Run; libgimp reads the returned values after Run returns. */
    static GimpParam values[2];
    *ReturnCount = 1;
    *Returns = values;
    values[0].type = GIMP_PDB_STATUS;
    /* A wrong procedure name or fewer than three arguments end with a calling error. */
    values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
    if (strcmp(Name, PROCEDURE) != 0 || ParamCount < 3)
        return;

    /* GEGL must be initialised before Repair and TakeAnswer use the drawable's buffers. */
    gegl_init(NULL, NULL);
    const GimpRunMode mode = Params[0].data.d_int32;
    const gint32 image = Params[1].data.d_image;
    const gint32 drawable = Params[2].data.d_drawable;
    GError* error = NULL;
    const GimpPDBStatusType status = Repair(image, drawable, &error);
    values[0].data.d_status = status;
    if (error) {
        /* A Cancel is the user's own choice: said only where someone may be wondering. */
        if (status != GIMP_PDB_CANCEL || mode != GIMP_RUN_INTERACTIVE)
            g_message("%s", error->message);
        *ReturnCount = 2;
        /* The message also goes back as a second return value, for callers that run the procedure
           without a display. */
        values[1].type = GIMP_PDB_STRING;
        values[1].data.d_string = g_strdup(error->message);
        g_error_free(error);
    }
    /* Displays are flushed only when the run mode is not non-interactive. */
    if (status == GIMP_PDB_SUCCESS && mode != GIMP_RUN_NONINTERACTIVE)
        gimp_displays_flush();
}
