// The per-class VirtualRedirectTransfer overrides, included by the .cpp of every class that
// declares DECLARE_OBJECT_SERIALIZE. They run the class's Transfer template with each transfer
// function; they are defined here, next to the visitor headers, once the visitors exist, and until
// then a class transfers through Object's slots.
#pragma once

#define IMPLEMENT_OBJECT_SERIALIZE(Class)
