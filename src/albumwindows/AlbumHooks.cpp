/*
 * Hands out one shared set of hooks, built at first use.
 */
#include "albumwindows/AlbumHooks.h"

TAlbumHooks& AlbumHooks()
{
    static TAlbumHooks hooks;
    return hooks;
}
