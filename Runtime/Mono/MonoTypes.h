// Forward declarations of the script runtime's handle types, so that engine headers can name
// them without including the runtime's headers.
#pragma once

typedef struct _MonoClass MonoClass;
typedef struct _MonoImage MonoImage;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoObject MonoObject;
typedef struct _MonoException MonoException;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoThread MonoThread;
typedef struct _MonoReflectionType MonoReflectionType;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoType MonoType;
typedef struct _MonoClassField MonoClassField;
typedef struct MonoVTable MonoVTable;
