// Drawing meshes and models: display lists, the vertex-array path that fills them, and parts.
#include "models/model_drawing.h"

#include <GL/gl.h>

bool glContextIsCurrent() { return glGetString(GL_VERSION) != nullptr; }

void compileMesh(Mesh& mesh) {
    if (mesh.displayList != 0) {
        glDeleteLists(mesh.displayList, 1);
        mesh.displayList = 0;
    }
    const GLuint list = glGenLists(1);
    if (list == 0) return;  // no list to be had: the mesh keeps drawing from its arrays
    glNewList(list, GL_COMPILE);
    drawMesh(mesh);  // the list name is still 0, so this records the array path
    glEndList();
    mesh.displayList = list;
}

void drawMesh(const Mesh& mesh) {
    if (mesh.displayList != 0) {
        glCallList(mesh.displayList);
        return;
    }
    const char* base = reinterpret_cast<const char*>(mesh.vertices.data());
    glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), base + offsetof(MeshVertex, position));
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(MeshVertex), base + offsetof(MeshVertex, normal));
    glEnableClientState(GL_NORMAL_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), base + offsetof(MeshVertex, texCoord));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT,
                   mesh.indices.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void drawModel(const Model& model) {
    glEnable(GL_TEXTURE_2D);
    drawModelParts(model);
    glDisable(GL_TEXTURE_2D);
}

void drawModelParts(const Model& model) {
    for (const ModelPart& part : model.parts) {
        glBindTexture(GL_TEXTURE_2D, part.texture);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixf(toGlMatrix(part.transform).m);
        drawMesh(*part.mesh);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}
