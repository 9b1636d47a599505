/*
 * Declares one function that returns int, and includes nothing.
 */
#pragma once
int Tool();
